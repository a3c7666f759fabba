/*
 * Builds inputs for view tests: a synthetic picture, a widget placed on a named screen, and wheel
 * and move events sent synchronously, so each is handled before its call returns.
 */
#include "ViewDriver.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

namespace viewdriver {

QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA64);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool grid = x % 10 == 0 || y % 10 == 0;
            // Red and green run from 60 at the left or top edge towards 210 in integer steps; at x
            // = 100 of a 200-wide picture red is 60 + 15000 / 200 = 135, while blue stays 140.
            const QColor c = grid ? QColor(30, 30, 30) : QColor(60 + 150 * x / width, 60 + 150 * y / height, 140);
            image.setPixelColor(x, y, c);
        }
    return image;
}

void showFullScreenOn(QWidget& widget, const char* screenName)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(screenName)) {
            widget.setGeometry(screen->geometry());
            widget.show();
            return;
        }
}

void wheel(QWidget& widget, QPoint pos, int angle)
{
    QWheelEvent e(pos, widget.mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &e);
}

void moveWithoutButtons(QWidget& widget, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &e);
}

} // namespace viewdriver
