// Measuring a card's fields and finding which way the card lies.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"
#include "engine/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tintrel {

namespace {

constexpr double kMaxUneven = 0.06;
constexpr int kClipAbove = 65399;

// The inner half of a field in card units, bounds included.
struct Span {
    // These are card coordinates, and all four bounds count as inside.
    double x0, x1, y0, y1;
};

Span innerHalf(const FieldSpec& f)
{
    // The span is centred on the field and covers half its width and half its height.
    return {f.x - f.w / 4, f.x + f.w / 4, f.y - f.h / 4, f.y + f.h / 4};
}

struct Sums {
    // Channel sums of all sampled pixels, in 0..1.
    double all[3] = {0, 0, 0};
    // Per-quadrant sums, indexed 0..3 by the quadrant code built during sampling.
    double quad[4][3] = {};
    int count = 0;
    int quadCount[4] = {0, 0, 0, 0};
    // The number of pixels with any channel above kClipAbove.
    int clipped = 0;
};

// Bounding box of the mapped inner half; false when it is not finite or leaves the picture.
bool pixelBox(const Image16& img, const Homography& toPicture, const Span& s, int& c0, int& c1, int& r0, int& r1)
{
    const Pt corners[4] = {toPicture.map({s.x0, s.y0}), toPicture.map({s.x1, s.y0}), toPicture.map({s.x1, s.y1}),
                           toPicture.map({s.x0, s.y1})};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Pt& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The whole mapped span must lie inside the picture. The last column and row are clamped
    // because maxX may equal the width exactly.
    if (minX < 0 || minY < 0 || maxX > img.width || maxY > img.height)
        return false;
    c0 = static_cast<int>(std::floor(minX));
    c1 = std::min(static_cast<int>(std::ceil(maxX)), img.width - 1);
    r0 = static_cast<int>(std::floor(minY));
    r1 = std::min(static_cast<int>(std::ceil(maxY)), img.height - 1);
    return true;
}

void samplePixels(const Image16& img, const Homography& toCard, const FieldSpec& f, const Span& s, int c0, int c1,
                  int r0, int r1, Sums& sums)
{
    for (int row = r0; row <= r1; ++row) {
        const std::uint16_t* line = img.bits + static_cast<std::ptrdiff_t>(row) * img.stride;
        for (int col = c0; col <= c1; ++col) {
            // A pixel whose card position cannot be computed maps to NaN and fails these tests.
            const Pt c = toCard.map({col + 0.5, row + 0.5});
            if (!(c.x >= s.x0 && c.x <= s.x1 && c.y >= s.y0 && c.y <= s.y1))
                continue;
            const std::uint16_t* px = line + static_cast<std::ptrdiff_t>(col) * 4;
            // Bit 0 is set for the right half and bit 1 for the lower half, so quadrant 3 is lower
            // right.
            const int q = (c.x >= f.x ? 1 : 0) + (c.y >= f.y ? 2 : 0);
            for (int ch = 0; ch < 3; ++ch) {
                const double v = px[ch] / 65535.0;
                sums.all[ch] += v;
                sums.quad[q][ch] += v;
            }
            ++sums.count;
            ++sums.quadCount[q];
            if (px[0] > kClipAbove || px[1] > kClipAbove || px[2] > kClipAbove)
                ++sums.clipped;
        }
    }
}

FieldMeasure summarise(const Sums& sums)
{
    FieldMeasure m;
    m.count = sums.count;
    const bool quadrantsFilled = std::all_of(sums.quadCount, sums.quadCount + 4, [](int n) { return n > 1; });
    // A field is TooFew unless it has at least kMinFieldPixels pixels and every quadrant has at
    // least two. This also keeps the quadrant divisions below away from zero.
    if (sums.count < kMinFieldPixels || !quadrantsFilled) {
        m.status = FieldMeasure::TooFew;
        return m;
    }
    m.r = sums.all[0] / sums.count;
    m.g = sums.all[1] / sums.count;
    m.b = sums.all[2] / sums.count;
    m.clip = static_cast<double>(sums.clipped) / sums.count;
    for (int ch = 0; ch < 3; ++ch) {
        double lo = sums.quad[0][ch] / sums.quadCount[0], hi = lo;
        for (int q = 1; q < 4; ++q) {
            const double mean = sums.quad[q][ch] / sums.quadCount[q];
            lo = std::min(lo, mean), hi = std::max(hi, mean);
        }
        // Unevenness is the largest spread of quadrant means over the channels. Red quadrant means
        // of 0.50, 0.52, 0.55 and 0.53 give 0.05, which passes the 0.06 limit.
        m.uneven = std::max(m.uneven, hi - lo);
    }
    m.ok = m.uneven <= kMaxUneven;
    m.status = m.ok ? FieldMeasure::Measured : FieldMeasure::Uneven;
    return m;
}

FieldMeasure measureField(const Image16& img, const Homography& toPicture, const Homography& toCard, const FieldSpec& f)
{
    const Span s = innerHalf(f);
    int c0, c1, r0, r1;
    if (!pixelBox(img, toPicture, s, c0, c1, r0, r1))
        return {};
    Sums sums;
    samplePixels(img, toCard, f, s, c0, c1, r0, r1, sums);
    return summarise(sums);
}

void chromaOf(const FieldMeasure& m, double ycc[3])
{
    const double rgb[3] = {m.r, m.g, m.b};
    rgbToYcc(rgb, ycc);
}

bool usableNeutral(const CardSpec& card, const std::vector<FieldMeasure>& fields, std::size_t i)
{
    // Both helpers assume i is within fields and card.fields. The caller sizes fields from
    // card.fields.
    return fields[i].ok && isNeutral(card.fields[i]);
}

bool usableColour(const CardSpec& card, const std::vector<FieldMeasure>& fields, std::size_t i)
{
    return fields[i].ok && !isNeutral(card.fields[i]);
}

// Adds the spread of the neutral fields' chroma, then their misfit to a rising grey line; gives their mean chroma.
void addNeutralTerms(const CardSpec& card, const std::vector<FieldMeasure>& fields, double& cost, double& meanCb,
                     double& meanCr)
{
    meanCb = meanCr = 0;
    int n = 0;
    double sumT = 0, sumL = 0, minT = 0, maxT = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!usableNeutral(card, fields, i))
            continue;
        double ycc[3];
        chromaOf(fields[i], ycc);
        const double t = neutralTarget(card.fields[i]);
        // The first usable field seeds both minT and maxT.
        minT = n ? std::min(minT, t) : t;
        maxT = n ? std::max(maxT, t) : t;
        sumT += t, sumL += ycc[0], meanCb += ycc[1], meanCr += ycc[2];
        ++n;
    }
    if (n == 0)
        return;
    meanCb /= n, meanCr /= n;
    const double meanT = sumT / n, meanL = sumL / n;

    double spread = 0, stt = 0, stl = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!usableNeutral(card, fields, i))
            continue;
        double ycc[3];
        chromaOf(fields[i], ycc);
        const double dt = neutralTarget(card.fields[i]) - meanT;
        spread += (ycc[1] - meanCb) * (ycc[1] - meanCb) + (ycc[2] - meanCr) * (ycc[2] - meanCr);
        stt += dt * dt;
        stl += dt * (ycc[0] - meanL);
    }
    // The RMS chroma distance of the neutral fields from their mean, divided by 0.02, is added to
    // the cost.
    cost += std::sqrt(spread / n) / 0.02;
    // With one neutral level, or none, there is no line to fit, so only the spread term counts.
    if (!(maxT - minT > 1e-6))
        return;

    // This is the least-squares slope of luma against nominal level. Targets 0.2 and 0.8 with
    // lumas 0.25 and 0.75 give 0.15 / 0.18 ≈ 0.83. A slope of 0.02 or less, such as greys read in
    // reverse order, costs a flat 20.
    const double slope = stl / stt;
    if (slope <= 0.02) {
        cost += 20;
        return;
    }
    const double intercept = meanL - slope * meanT;
    double residuals = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!usableNeutral(card, fields, i))
            continue;
        double ycc[3];
        chromaOf(fields[i], ycc);
        const double e = ycc[0] - (slope * neutralTarget(card.fields[i]) + intercept);
        residuals += e * e;
    }
    // The residual RMS is divided by the slope so that it is measured in units of nominal level.
    cost += std::sqrt(residuals / n) / slope / 0.05;
}

// Misfit of the colour fields' chroma, around the neutral mean, after the best common scale and rotation z
// (chroma as the complex number Cb + i Cr) from measured to target.
double colourTerm(const CardSpec& card, const std::vector<FieldMeasure>& fields, int zoom, double meanCb, double meanCr)
{
    const auto chromaPair = [&](std::size_t i, double& mb, double& mr, double& tb, double& tr) {
        double ycc[3];
        chromaOf(fields[i], ycc);
        mb = ycc[1] - meanCb, mr = ycc[2] - meanCr;
        targetChroma(card.fields[i], zoom, tb, tr);
    };
    int n = 0;
    double mm = 0, tt = 0, zRe = 0, zIm = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!usableColour(card, fields, i))
            continue;
        double mb, mr, tb, tr;
        chromaPair(i, mb, mr, tb, tr);
        mm += mb * mb + mr * mr;
        tt += tb * tb + tr * tr;
        // With chroma as the complex numbers m and t, z = Σ t·conj(m) / Σ|m|² is the least-squares
        // complex factor taking m to t.
        zRe += tb * mb + tr * mr;
        zIm += tr * mb - tb * mr;
        ++n;
    }
    // Fewer than two colour fields, or near-zero measured or target chroma, leaves no fit to
    // judge, so the term adds nothing.
    if (n < 2 || !(mm > 1e-9) || !(tt > 1e-9))
        return 0;
    zRe /= mm, zIm /= mm;
    double misfit = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!usableColour(card, fields, i))
            continue;
        double mb, mr, tb, tr;
        chromaPair(i, mb, mr, tb, tr);
        const double eb = zRe * mb - zIm * mr - tb, er = zRe * mr + zIm * mb - tr;
        misfit += eb * eb + er * er;
    }
    // The misfit is taken relative to the target energy tt, so it does not depend on the cards'
    // overall saturation.
    return std::sqrt(misfit / tt) / 0.2;
}

// How implausible the fields look for one orientation; lower is better. A card without fields costs 0.
double orientationCost(const CardSpec& card, const std::vector<FieldMeasure>& fields, int zoom)
{
    if (fields.empty())
        return 0;
    const auto failed = std::count_if(fields.begin(), fields.end(), [](const FieldMeasure& m) { return !m.ok; });
    // Each failed field adds 5 divided by the field count, so 2 failures out of 8 add 1.25.
    double cost = 5.0 * static_cast<double>(failed) / static_cast<double>(fields.size());
    double meanCb, meanCr;
    addNeutralTerms(card, fields, cost, meanCb, meanCr);
    return cost + colourTerm(card, fields, zoom, meanCb, meanCr);
}

} // namespace

CardMeasure measureCard(const Image16& img, const CardSpec& card, const Quad& quad, int orientation, int zoom)
{
    clearUpperVectorState();
    CardMeasure best;
    if (!img.bits || img.width < 1 || img.height < 1 || !(card.w > 0) || !(card.h > 0))
        return best;
    const Quad rect = {Pt{0, 0}, Pt{card.w, 0}, Pt{card.w, card.h}, Pt{0, card.h}};
    // A negative orientation tries all eight. Otherwise only its low three bits are used.
    const int first = orientation < 0 ? 0 : (orientation & 7);
    const int last = orientation < 0 ? 7 : first;
    std::vector<FieldMeasure> fields(card.fields.size());
    for (int o = first; o <= last; ++o) {
        Homography toPicture, toCard;
        // Orientations whose map or inverse cannot be formed are skipped. If every one fails, the
        // result stays not found.
        if (!Homography::fromQuads(rect, orientQuad(quad, o), toPicture) || !toPicture.inverse(toCard))
            continue;
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = measureField(img, toPicture, toCard, card.fields[i]);
        const double cost = orientationCost(card, fields, zoom);
        // Because the comparison is strict, the first orientation wins ties. fields is reused for
        // each orientation and copied only into the winner.
        if (!best.found || cost < best.cost) {
            best.found = true;
            best.orient = o;
            best.cost = cost;
            best.fields = fields;
        }
    }
    return best;
}

} // namespace tintrel
