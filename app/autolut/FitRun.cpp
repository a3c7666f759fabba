/*
 * Assembles the fit input from up to two measured cards. usedCards picks the card numbers to fit.
 * fitInputOf and addReferenceColours then fill parallel per-card lists in that same order, so
 * index k of cards, measures, excluded, refs and refOk all refer to used[k]. The input holds
 * pointers into the caller's spec and measure arrays.
 */
#include "app/autolut/FitRun.h"

std::vector<int> usedCards(const std::array<bool, 2>& measured, size_t specCount)
{
    std::vector<int> used;
    // Only card numbers 0 and 1 are considered, and a card flagged as measured but without a spec
    // is dropped: measured {true, true} with one spec gives {0}.
    for (int c = 0; c < 2; ++c)
        if (measured[c] && size_t(c) < specCount)
            used.push_back(c);
    return used;
}

tintrel::FitInput fitInputOf(const CardSet& set, const std::vector<tintrel::CardSpec>& specs,
                             const std::vector<int>& used, const std::array<tintrel::CardMeasure, 2>& measures,
                             const std::array<bool, 2>& measured, int correction, double lift, double gain,
                             double factor)
{
    tintrel::FitInput in;
    for (const int c : used) {
        in.cards.push_back(&specs[c]);
        in.measures.push_back(&measures[c]);
        // A card outside the correction mode stays in the input, marked excluded with 1 rather
        // than removed, which keeps the lists aligned.
        in.excluded.push_back(cardUsedInMode(set, c, correction, measured.data()) ? 0 : 1);
    }
    in.zoom = set.zoom;
    in.lift = lift;
    in.gain = gain;
    // Only correction mode 1 asks for full colour; every other value leaves it false.
    in.fullColour = correction == 1;
    in.factor = factor;
    return in;
}

void addReferenceColours(tintrel::FitInput& in, const std::vector<int>& used,
                         const std::vector<tintrel::CardSpec>& specs, const tintrel::Lut3D& refLut,
                         const std::array<tintrel::CardMeasure, 2>& refMeasures, const std::array<bool, 2>& refFlags)
{
    // Clearing first means a second call replaces the reference colours instead of appending a
    // second set.
    in.refs.clear();
    in.refOk.clear();
    for (const int c : used) {
        const size_t n = specs[c].fields.size();
        std::vector<std::array<double, 3>> refs(n, {0, 0, 0});
        std::vector<char> ok(n, 0);
        const std::vector<tintrel::FieldMeasure>& theirs = refMeasures[c].fields;
        // With no reference flag for the card or an unusable LUT, the loop does not run, so every
        // field keeps a zero colour with ok 0. j also stops at the shorter of the spec's and the
        // reference measurement's field counts.
        for (size_t j = 0; refFlags[c] && refLut.usable() && j < n && j < theirs.size(); ++j) {
            if (!theirs[j].ok)
                continue;
            const float mean[3] = {float(theirs[j].r), float(theirs[j].g), float(theirs[j].b)};
            float shown[3];
            // The reference camera's measured mean goes through its LUT, giving the colour that
            // camera shows for the field.
            refLut.sample(mean, shown);
            refs[j] = {shown[0], shown[1], shown[2]};
            ok[j] = 1;
        }
        in.refs.push_back(std::move(refs));
        in.refOk.push_back(std::move(ok));
    }
}
