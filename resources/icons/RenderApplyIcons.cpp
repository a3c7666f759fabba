// Renders the apply button's pictures ":/icons/K-16x16.png" and ":/icons/K-32x32.png" from the kit's
// ApplyToHost symbol: only its host box, since the button draws its own arrow towards the picture.
#include "kit/IconButton.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    for (const int side : {16, 32}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The symbol drawn twice as wide, shifted left by one side: its arrow falls outside, its box fills the square.
        orvik::drawIcon(p, orvik::Icon::ApplyToHost, QRectF(-side, 0, 2 * side, side), QColor(32, 32, 32));
        p.end();
        if (!image.save(QStringLiteral("%1/K-%2x%2.png").arg(dir).arg(side)))
            return 1;
    }
    return 0;
}
