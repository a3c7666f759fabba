#pragma once

#include <QString>

class QAbstractButton;
class QMessageBox;

namespace orvik {

// Shows a prepared message box modally and returns the button that closed it (null when none did).
// Every box of the kit, the runtime and the application goes through here. With TINTREL_TEST_BOXES set in
// the environment, as when the program runs under a test, nothing is shown: one line
// "BOX|<icon>|<title>|<text>" goes to standard error and the answer is the button the Escape key would press
// (No in a Yes/No box; none when Escape would leave the box open).
QAbstractButton* runBox(QMessageBox& box);

// The line "BOX|<icon>|<title>|<text>" (line feeds as "\n", no line end) that tells a test what a box says.
QString boxLine(const QMessageBox& box);

} // namespace orvik
