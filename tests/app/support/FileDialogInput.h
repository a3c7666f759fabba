#pragma once
// Answering Qt's own file dialog as the operator does: typing into its file-name field and pressing its buttons,
// so that the dialog's own accept path runs (the default suffix, the question before a file is replaced).

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// The dialog's button of this role: Save or Open (accept), Cancel (reject).
inline QAbstractButton* dialogButton(const QFileDialog& dialog, QDialogButtonBox::ButtonRole role)
{
    const auto* box = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == role)
            return button;
    return nullptr;
}

// Types the name over what the file-name field holds. The suggestions the field pops up while the name is typed
// are dismissed, as the click on the dialog's button would.
inline void typeFileName(QFileDialog& dialog, const QString& name)
{
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Answers the dialog as the operator does: types the name and presses Save (or Open), or presses Cancel when the
// name is empty. This happens on the next turn of the event loop: a question the dialog asks about the name runs
// its own loop, and the caller, a timer that Qt does not fire again until it returns, must be free to answer it.
inline void answerFileDialog(QFileDialog& dialog, const QString& name)
{
    QTimer::singleShot(0, &dialog, [&dialog, name] {
        if (name.isEmpty()) {
            dialogButton(dialog, QDialogButtonBox::RejectRole)->click();
            return;
        }
        typeFileName(dialog, name);
        dialogButton(dialog, QDialogButtonBox::AcceptRole)->click();
    });
}
