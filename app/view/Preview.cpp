#include "app/view/Preview.h"

tintrel::Lut3D rowLut(const Row& row)
{
    const tintrel::Adjust adjust{double(row.gain), row.gamma, row.saturation};
    return tintrel::bake(row.lut.usable() ? &row.lut : nullptr, adjust, 33);
}

QString rowImageKey(const Row& row)
{
    if (row.source.isNull())
        return {};
    return QStringLiteral("%1|%2|%3").arg(row.picturePath).arg(row.source.cacheKey()).arg(row.rotated ? 1 : 0);
}
