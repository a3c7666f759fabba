/*
 * Builds pictures of cards for the Auto-LUT tests: fieldColours gives the colour each field should
 * read, render passes those colours through a camera function and draws each placed card into a
 * 16-bit picture, and marked lists the corners in the order a user clicks them. tintedCamera is
 * one such camera.
 */
#include "tests/app/support/CardScene.h"

#include "app/autolut/CardMeasuring.h"
#include "engine/AutoLut.h"
#include "tests/engine/support/RenderCard.h"

#include <algorithm>
#include <cstring>

namespace scene {

std::vector<Rgb> fieldColours(const CardDef& card, int zoom)
{
    std::vector<Rgb> colours;
    // Held here: a loop over a member of the returned vector's element would outlive the vector.
    const std::vector<tintrel::CardSpec> specs = cardSpecsOf(CardSet{QString(), zoom, {card}, 0});
    for (const tintrel::FieldSpec& f : specs[0].fields) {
        if (f.kind == tintrel::FieldKind::Rgb) {
            colours.push_back({f.r, f.g, f.b});
            continue;
        }
        if (tintrel::isNeutral(f)) {
            const double v = tintrel::neutralTarget(f);
            colours.push_back({v, v, v});
            continue;
        }
        // A colour bar takes the chroma direction from barChroma, scaled by its percentage over
        // the zoom, at luma 0.5: pct 75 at zoom 2 gives a scale of 0.375. A zoom below 1 counts as
        // 1.
        double cb = 0, cr = 0;
        tintrel::barChroma(f.kind, cb, cr);
        const double s = f.pct / 100.0 / std::max(zoom, 1);
        const double ycc[3] = {0.5, cb * s, cr * s};
        double rgb[3];
        tintrel::yccToRgb(ycc, rgb);
        colours.push_back({rgb[0], rgb[1], rgb[2]});
    }
    return colours;
}

QImage render(QSize size, double background, const std::vector<PlacedCard>& cards, int zoom, const Camera& camera)
{
    using namespace tintrel::test;
    Picture picture(size.width(), size.height(), rgb16(background, background, background));
    for (const PlacedCard& placed : cards) {
        std::vector<Rgb16> seen;
        for (const Rgb& c : fieldColours(*placed.card, zoom)) {
            const Rgb out = camera(c);
            seen.push_back(rgb16(out[0], out[1], out[2]));
        }
        renderCard(picture, cardSpecsOf(CardSet{QString(), zoom, {*placed.card}, 0})[0], placed.corners, seen);
    }
    // Picture holds four 16-bit values per pixel, the row layout of Format_RGBX64, so each row is
    // copied whole: width times 4 values, width times 8 bytes.
    QImage image(size, QImage::Format_RGBX64);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + size_t(y) * size.width() * 4, size.width() * 8);
    return image;
}

QList<QPointF> marked(const tintrel::Quad& corners, int first, double scale)
{
    QList<QPointF> out;
    for (int i = 0; i < 4; ++i) {
        // The modulo wraps the start: first 2 gives corners 2, 3, 0, 1.
        const tintrel::Pt& p = corners[(first + i) % 4];
        out << QPointF(p.x * scale, p.y * scale);
    }
    return out;
}

Rgb tintedCamera(const Rgb& in)
{
    // Green passes unchanged; the clamp keeps red and blue within 0 to 1.
    return {std::clamp(in[0] * 0.94, 0.0, 1.0), in[1], std::clamp(in[2] * 0.86, 0.0, 1.0)};
}

} // namespace scene
