/*
 * Turns a row into preview data: its baked 33-point LUT, the picture through that LUT, and string
 * keys that change whenever the picture or the adjustment does.
 */
#include "app/view/Preview.h"

#include "app/Menu.h"

#include <cstdint>

QImage lutImage(const QImage& picture, const tintrel::Lut3D& lut)
{
    if (picture.isNull() || !lut.usable())
        return {};
    // Strides are passed in elements, not bytes: bytesPerLine/2 for the 16-bit source samples,
    // bytesPerLine/4 for the 32-bit output pixels.
    QImage out(picture.size(), QImage::Format_RGB32);
    // constBits: a non-const bits() would detach the picture and give it a new cache key.
    tintrel::applyLut(lut, reinterpret_cast<const std::uint16_t*>(picture.constBits()), int(picture.bytesPerLine() / 2),
                      reinterpret_cast<std::uint32_t*>(out.bits()), int(out.bytesPerLine() / 4), picture.width(),
                      picture.height());
    return out;
}

tintrel::Lut3D rowLut(const Row& row)
{
    const tintrel::Adjust adjust{double(row.gain), row.gamma, row.saturation};
    return tintrel::bake(row.lut.usable() ? &row.lut : nullptr, adjust, 33);
}

QString keyNumber(double v)
{
    // 17 significant digits give back any double exactly, so two values that differ at all also
    // differ in the key.
    return QString::number(v, 'g', 17);
}

QString rowImageKey(const Row& row)
{
    if (row.source.isNull())
        return {};
    return QStringLiteral("%1|%2|%3")
        .arg(row.picturePath, QString::number(row.source.cacheKey()),
             row.rotated ? QStringLiteral("1") : QStringLiteral("0"));
}

QString rowResultKey(const Row& row)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row.source.cacheKey())
        .arg(row.lutGeneration)
        .arg(row.gain)
        .arg(keyNumber(row.gamma), keyNumber(row.saturation));
}
