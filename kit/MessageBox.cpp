#include "kit/MessageBox.h"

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
        return box.escapeButton();
    }
    box.exec();
    return box.clickedButton();
}

} // namespace orvik
