/*
 * Shows a modal message box with a warning or information icon and a single OK button that is both
 * the default and the escape button, so Enter and Escape both close it.
 */
#include "app/Messages.h"

#include "kit/Localize.h"
#include "kit/MessageBox.h"
#include "kit/Widgets.h"

#include <QMessageBox>
#include <QPushButton>

void showMessage(QWidget* parent, const QString& title, const QString& text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::NoButton,
                    parent);
    box.setStyleSheet(QLatin1String(orvik::kMessageBoxStyle));
    QPushButton* ok = box.addButton(orvik::L("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    orvik::runBox(box);
}
