#pragma once

// Small 16-bit pictures with cards drawn in perspective, for the engine tests.

#include "engine/Tintrel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tintrel::test {

using Rgb16 = std::array<std::uint16_t, 3>;

// 0..1 to the nearest 16-bit value.
Rgb16 rgb16(double r, double g, double b);

// A 16-bit RGBA picture owned by the test; alpha is 65535.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;

    Picture(int width, int height, Rgb16 fill = {0, 0, 0});
    Image16 view() const;
    void set(int x, int y, Rgb16 c);
    // Fills the pixels whose column lies in [x0, x1) and row in [y0, y1).
    void fillRect(int x0, int y0, int x1, int y1, Rgb16 c);
};

// Paints each field's whole rectangle with its colour (colours parallel to card.fields), the card seen in
// perspective with card corner i at corners[i]; a pixel takes the colour of the field holding its centre.
void renderCard(Picture& picture, const CardSpec& card, const Quad& corners, const std::vector<Rgb16>& colours);

// The corners as a user marks them for an orientation: card corner i at marked corner orientCorner(o, i).
Quad markedQuad(const Quad& corners, int orientation);

} // namespace tintrel::test
