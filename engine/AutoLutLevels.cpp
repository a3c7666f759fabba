// Picture levels from a sparse luma histogram, and card white, black, lift and gain.

#include "engine/AutoLut.h"

namespace tintrel {

double levelWithout(const Image16&, double, const std::vector<SkipRect>&)
{
    return -1;
}

double darkLevel(const Image16& img, double percent)
{
    return levelWithout(img, percent, {});
}

NeutralCheck checkNeutrals(const std::vector<const CardSpec*>&, const std::vector<const CardMeasure*>&)
{
    return {};
}

LevelResult measureLevels(const std::vector<const CardSpec*>&, const std::vector<const CardMeasure*>&, double, double)
{
    return {};
}

} // namespace tintrel
