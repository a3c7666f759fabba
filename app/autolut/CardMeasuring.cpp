/*
 * Bridges card-set definitions and Qt pictures to the engine's measuring types. Card sets become
 * engine card specs field by field. A 16-bit RGBX QImage becomes an engine image view without
 * copying pixels. Corners marked on the display picture are scaled into that image's pixels before
 * the engine measures the card. measuringPicture loads a higher-resolution copy of a row's picture
 * file and converts it to the one format image16 accepts, and measuringKey builds the string that
 * identifies that copy.
 */
#include "app/autolut/CardMeasuring.h"

#include "engine/AutoLut.h"

#include <cmath>

namespace {

tintrel::FieldSpec fieldSpecOf(const CardField& field)
{
    tintrel::FieldSpec spec;
    spec.name = field.name.toStdString();
    // The field's colour is looked up by its position in kFieldColors, and that position is cast
    // to FieldKind. A colour not in the list gives -1 and falls back to Grey.
    const qsizetype kind = kFieldColors.indexOf(field.color);
    spec.kind = kind < 0 ? tintrel::FieldKind::Grey : tintrel::FieldKind(kind);
    spec.pct = field.pct;
    // Channels go from 0..255 to 0..1, e.g. red 128 becomes about 0.502.
    spec.r = field.rgb.red() / 255.0;
    spec.g = field.rgb.green() / 255.0;
    spec.b = field.rgb.blue() / 255.0;
    spec.x = field.x;
    spec.y = field.y;
    spec.w = field.w;
    spec.h = field.h;
    return spec;
}

} // namespace

std::vector<tintrel::CardSpec> cardSpecsOf(const CardSet& set)
{
    std::vector<tintrel::CardSpec> specs;
    for (const CardDef& card : set.cards) {
        tintrel::CardSpec spec;
        spec.name = card.name.toStdString();
        spec.w = card.w;
        spec.h = card.h;
        for (const CardField& field : card.fields)
            spec.fields.push_back(fieldSpecOf(field));
        specs.push_back(std::move(spec));
    }
    return specs;
}

tintrel::Image16 image16(const QImage& picture)
{
    if (picture.format() != QImage::Format_RGBX64)
        return {};
    // bytesPerLine counts bytes while the engine's stride counts 16-bit values, hence the halving.
    return {reinterpret_cast<const std::uint16_t*>(picture.constBits()), int(picture.bytesPerLine() / 2),
            picture.width(), picture.height()};
}

tintrel::CardMeasure measureMarked(const QImage& picture, QSize display, const tintrel::CardSpec& card,
                                   const QList<QPointF>& corners, int zoom)
{
    const tintrel::Image16 image = image16(picture);
    if (!image.bits || display.isEmpty() || corners.size() != 4)
        return {};
    // Corners are scaled per axis from display to image pixels: a 1000-pixel-wide display over a
    // 4000-pixel image gives sx 4, so a corner at x 250 lands at 1000.
    const double sx = double(image.width) / display.width();
    const double sy = double(image.height) / display.height();
    tintrel::Quad quad;
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i].x() * sx, corners[i].y() * sy};
    return tintrel::measureCard(image, card, quad, -1, zoom);
}

QString measuringKey(const QString& path, bool rotated, const QImage& source)
{
    // Joins path, 0 or 1 for the rotation, and the source's QImage cache key with '|'. The cache
    // key changes when the source image is replaced or modified, so the key changes too.
    return QStringLiteral("%1|%2|%3").arg(path).arg(rotated ? 1 : 0).arg(source.cacheKey());
}

QImage measuringPicture(const QString& path, bool rotated, const QImage& source)
{
    if (path.isEmpty() || source.isNull())
        return {};
    QImage file(path);
    if (file.isNull() || file.width() <= source.width())
        return {};
    // The file's height, scaled to the source width, must be within one pixel of the source
    // height. Source 1000×750 with file 4000×3000 gives 750 and is accepted; a 4000×2250 file
    // gives 562.5 and is rejected.
    if (std::abs(double(file.height()) * source.width() / file.width() - source.height()) > 1)
        return {};
    file.convertTo(QImage::Format_RGBX64);
    // Converting to RGBX64 makes the result acceptable to image16. Mirroring both axes turns the
    // picture by 180 degrees.
    return rotated ? file.mirrored(true, true) : file;
}
