#include "kit/MessageBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QtGlobal>

#include <cstdio>

namespace orvik {

namespace {

const char* iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return "information";
    case QMessageBox::Warning:
        return "warning";
    case QMessageBox::Critical:
        return "critical";
    case QMessageBox::Question:
        return "question";
    case QMessageBox::NoIcon:
        break;
    }
    return "none";
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

// The button the Escape key presses on the box, as the box itself picks it when it shows (its escape button,
// else Cancel, its only button, or its only rejecting or "No" button): shown off screen and sent the key.
QAbstractButton* pressEscape(QMessageBox& box)
{
    box.setAttribute(Qt::WA_DontShowOnScreen);
    box.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &escape);
    box.hide(); // Escape leaves a box open when it picks no button
    return box.clickedButton();
}

} // namespace

QString boxLine(const QMessageBox& box)
{
    return QStringLiteral("BOX|%1|%2|%3")
        .arg(QLatin1String(iconName(box.icon())), oneLine(box.windowTitle()), oneLine(box.text()));
}

QAbstractButton* runBox(QMessageBox& box)
{
    if (qEnvironmentVariableIsSet("TINTREL_TEST_BOXES")) {
        const QByteArray bytes = (boxLine(box) + QLatin1Char('\n')).toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        return pressEscape(box);
    }
    box.exec();
    return box.clickedButton();
}

} // namespace orvik
