// Measuring a card's fields and finding which way the card lies.

#include "engine/AutoLut.h"

namespace tintrel {

CardMeasure measureCard(const Image16&, const CardSpec&, const Quad&, int, int)
{
    return {};
}

} // namespace tintrel
