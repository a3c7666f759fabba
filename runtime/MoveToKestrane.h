#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Moving a standalone tool into Kestrane's installation: the offer after start, and the finishing step of the
// copy that it restarts from Kestrane's "bin" folder.
namespace orvik {

// A modal message box in the light style with translated standard buttons, and a check box below the text when
// checkText is not empty (its state goes to checked). Returns the button that closed it; Escape gives the
// escape button, No in a Yes/No box.
QMessageBox::StandardButton box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString& checkText = {}, bool* checked = nullptr);
// box with the information or warning icon and OK alone.
void info(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);

// Offers, when Kestrane is installed and this standalone tool is not yet in it, to copy the program (and the
// user's data) into Kestrane and restart from there. True when the program was copied and the caller must quit.
// noOffer (may be null) suppresses the offer; it is set when the user declines with "Don't ask again".
bool offerMove(QWidget* parent, bool* noOffer = nullptr);

// With "--after-move <pid>" in arguments: waits (at most 15 s) until the old process has ended, then moves the
// old folder named by "--trash-old" to the trash when it is the old tool folder and safe to remove.
void afterMove(const QStringList& arguments, QWidget* parent);

} // namespace orvik
