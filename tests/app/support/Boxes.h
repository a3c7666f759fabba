#pragma once
// Answers the message boxes that open while it lives and records what each said.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <vector>

// Presses Escape on the box as an operator does, so that the box picks its own answer (No in a Yes/No box). A box
// that Escape leaves open is rejected, so that no test waits on it.
inline void pressEscape(QMessageBox& box)
{
    QTest::keyClick(&box, Qt::Key_Escape);
    if (box.isVisible())
        box.reject();
}

// Answers the box as the operator does: clicks the button that reads text (Qt's "&Yes" reads "Yes"), or presses
// Escape when text is empty or names none of its buttons.
inline void answerBox(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* button : box.buttons())
        if (!text.isEmpty() && button->text().remove('&') == text) {
            button->click();
            return;
        }
    pressEscape(box);
}

class Boxes {
public:
    struct Seen {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool hasParent;
    };

    // yes: click Yes where the box has it; otherwise Escape is pressed.
    explicit Boxes(bool yes = false) : yes_(yes)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenBox(); });
        poll_.start(5);
    }

    std::vector<Seen> seen;

private:
    void answerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen.push_back({box->icon(), box->windowTitle(), box->text(), box->parentWidget() != nullptr});
        if (QAbstractButton* yes = yes_ ? box->button(QMessageBox::Yes) : nullptr)
            yes->click();
        else
            pressEscape(*box);
    }

    bool yes_;
    QTimer poll_;
};
