#pragma once

#include <QImage>
#include <QPoint>

class QWidget;

namespace viewdriver {

// A 16-bit picture with a colour ramp and a dark grid line every tenth pixel, so that zoom and position show.
QImage testPicture(int width, int height);

// Puts the widget on the named test screen ("HD" or "UHD") at that screen's full size and shows it.
void showFullScreenOn(QWidget& widget, const char* screenName);

// One wheel event at the widget position; 120 is one notch up.
void wheel(QWidget& widget, QPoint pos, int angle);

// A pointer move with no button held, as after a release that went elsewhere.
void moveWithoutButtons(QWidget& widget, QPoint pos);

} // namespace viewdriver
