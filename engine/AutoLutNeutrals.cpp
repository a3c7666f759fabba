// Cross-checking neutral fields of equal nominal level across all cards.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"

#include <cmath>
#include <map>

namespace tintrel {

namespace {

constexpr double kAgree = 0.05; // lumas within this of each other agree

// One measured neutral field: its card and field index and its luma from luma709.
struct Entry {
    int card;
    int field;
    double luma;
};

// Two fields cannot form a majority, so a disagreeing pair marks both unsure and neither as an
// outlier.
void checkPair(const std::vector<Entry>& group, NeutralCheck& out)
{
    if (std::abs(group[0].luma - group[1].luma) > kAgree)
        for (const Entry& e : group)
            out.unsure.emplace_back(e.card, e.field);
}

// The largest cluster of agreeing lumas decides; on equal sizes the brighter mean wins for levels from 50 %
// upwards and the darker one below.
void checkCluster(const std::vector<Entry>& group, bool brightLevel, NeutralCheck& out)
{
    std::size_t bestSize = 0;
    double bestMean = 0;
    // Every luma seeds a cluster of all lumas within kAgree of it, itself included. Clusters may
    // overlap, and each size is at least 1.
    for (const Entry& e : group) {
        std::size_t size = 0;
        double sum = 0;
        for (const Entry& other : group) {
            if (std::abs(other.luma - e.luma) <= kAgree) {
                ++size;
                sum += other.luma;
            }
        }
        const double mean = sum / static_cast<double>(size);
        if (size > bestSize) {
            bestSize = size;
            bestMean = mean;
        } else if (size == bestSize) {
            bestMean = brightLevel ? std::max(bestMean, mean) : std::min(bestMean, mean);
        }
    }
    // Lumas 0.50, 0.51 and 0.70 give a best cluster of two out of three with mean 0.505, so the
    // 0.70 field becomes an outlier. Three mutually disagreeing lumas give no majority, so only
    // the fields away from the chosen mean are marked unsure.
    const bool majority = bestSize >= 2 && 2 * bestSize >= group.size();
    for (const Entry& e : group) {
        if (!(std::abs(e.luma - bestMean) > kAgree))
            continue;
        if (majority)
            out.outlier[e.card][e.field] = 1;
        else
            out.unsure.emplace_back(e.card, e.field);
    }
}

} // namespace

NeutralCheck checkNeutrals(const std::vector<const CardSpec*>& cards, const std::vector<const CardMeasure*>& measures)
{
    NeutralCheck out;
    // One outlier row per card, sized by its field count so isOutlier can index it; null cards get
    // empty rows.
    out.outlier.reserve(cards.size());
    for (const CardSpec* card : cards)
        out.outlier.emplace_back(card ? card->fields.size() : 0, char(0));

    // Groups neutral fields of all cards by the key of their nominal level; groups of one stay
    // unchecked.
    std::map<double, std::vector<Entry>> groups;
    forEachMeasuredField(cards, measures, [&](int i, int j, const FieldSpec& spec, const FieldMeasure& m) {
        if (m.ok && isNeutral(spec))
            groups[levelKey(neutralTarget(spec))].push_back({i, j, luma709(m.r, m.g, m.b)});
    });
    for (const auto& [key, group] : groups) {
        if (group.size() == 2)
            checkPair(group, out);
        else if (group.size() >= 3)
            checkCluster(group, key >= 500, out);
    }
    return out;
}

} // namespace tintrel
