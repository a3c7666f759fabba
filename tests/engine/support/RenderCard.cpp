/*
 * Draws small 16-bit test pictures. rgb16 turns 0..1 values into 16-bit channels, and Picture
 * keeps RGBA pixels with alpha set to 65535 on every write. renderCard maps each pixel centre back
 * into card coordinates through the inverse homography and paints the first field whose rectangle
 * holds it. markedQuad reorders corners the way a user would mark them for an orientation.
 */
#include "tests/engine/support/RenderCard.h"

#include "engine/AutoLut.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tintrel::test {

Rgb16 rgb16(double r, double g, double b)
{
    // Clamps before scaling: 0.5 gives 32767.5, which lround takes to 32768; -0.2 gives 0 and 1.3
    // gives 65535.
    const auto v = [](double x) { return static_cast<std::uint16_t>(std::lround(std::clamp(x, 0.0, 1.0) * 65535)); };
    return {v(r), v(g), v(b)};
}

Picture::Picture(int width, int height, Rgb16 fill)
    : width(width), height(height), pixels(static_cast<std::size_t>(width) * height * 4)
{
    fillRect(0, 0, width, height, fill);
}

Image16 Picture::view() const
{
    // The second value is width * 4, the number of 16-bit values in one row.
    return {pixels.data(), width * 4, width, height};
}

void Picture::set(int x, int y, Rgb16 c)
{
    // Pixel index y * width + x, times four channels; there is no bounds check, so callers pass
    // in-range coordinates, which fillRect ensures by clipping.
    std::uint16_t* px = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    px[0] = c[0], px[1] = c[1], px[2] = c[2], px[3] = 65535;
}

void Picture::fillRect(int x0, int y0, int x1, int y1, Rgb16 c)
{
    // Clipping to the picture lets rectangles reach past its edges.
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
            set(x, y, c);
}

void renderCard(Picture& picture, const CardSpec& card, const Quad& corners, const std::vector<Rgb16>& colours)
{
    const Quad rect = {Pt{0, 0}, Pt{card.w, 0}, Pt{card.w, card.h}, Pt{0, card.h}};
    Homography toPicture, toCard;
    // Degenerate corners give no homography or no inverse; the picture is then left unchanged.
    if (!Homography::fromQuads(rect, corners, toPicture) || !toPicture.inverse(toCard))
        return;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // The +0.5 samples the pixel centre, not its top-left corner.
            const Pt c = toCard.map({x + 0.5, y + 0.5});
            // The first matching field wins. Fields without a colour are not drawn, and pixels
            // outside every field keep their earlier colour.
            for (std::size_t i = 0; i < card.fields.size() && i < colours.size(); ++i) {
                const FieldSpec& f = card.fields[i];
                // f.x and f.y are field centres; the edges themselves count as inside.
                if (std::abs(c.x - f.x) <= f.w / 2 && std::abs(c.y - f.y) <= f.h / 2) {
                    picture.set(x, y, colours[i]);
                    break;
                }
            }
        }
    }
}

Quad markedQuad(const Quad& corners, int orientation)
{
    Quad marked;
    for (int i = 0; i < 4; ++i)
        marked[orientCorner(orientation, i)] = corners[i];
    return marked;
}

} // namespace tintrel::test
