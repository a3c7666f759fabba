#pragma once

#include <QString>

class QWidget;

// What a file dialog asks for: an existing file to open, or a name to save under.
enum class FileAsk { Open, Save };

// Asks for one file in Qt's own file dialog, light and readable over the dark menu, in the UI language, and
// sized and lettered in the screen unit of the parent's screen. start is the folder to show or, for a save, the
// proposed file; suffix (without the dot) goes after a typed name without one before the dialog asks whether to
// replace an existing file. Returns the chosen path, empty when the user cancelled.
QString askFile(QWidget* parent, FileAsk ask, const QString& title, const QString& start, const QString& filter,
                const QString& suffix = QString());
