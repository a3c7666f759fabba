/*
 * A frameless, always-on-top tool window painted entirely mid-grey and shown without being
 * activated.
 */
#include "app/live/GreyCover.h"

#include <QPainter>

GreyCover::GreyCover()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GreyCover::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(128, 128, 128));
}
