/*
 * Builds cards and their measurements straight from lists of already measured fields, so tests of
 * the stages after measurement need no pictures. The constructor turns each inner list into one
 * CardSpec and a parallel CardMeasure at the same index. cardPointers and measurePointers hand out
 * addresses of elements of those two vectors, so the pointers hold only while the object lives and
 * its vectors are not resized.
 */
#include "tests/engine/support/MeasuredCards.h"

namespace tintrel::test {

MeasuredField grey(FieldKind kind, int pct, double v)
{
    MeasuredField f;
    f.kind = kind;
    f.pct = pct;
    f.r = f.g = f.b = v;
    return f;
}

MeasuredCards::MeasuredCards(const std::vector<std::vector<MeasuredField>>& fields)
{
    for (const auto& list : fields) {
        CardSpec card;
        // Leaves 10 units per field plus one: for 3 fields w = 40, and centres at 10, 20 and 30
        // with 8-wide boxes (26..34 for the last) stay inside.
        card.w = 10.0 * static_cast<double>(list.size() + 1);
        card.h = 10;
        CardMeasure measure;
        measure.found = true;
        for (const MeasuredField& f : list) {
            FieldSpec spec;
            spec.kind = f.kind;
            spec.pct = f.pct;
            // The centre comes from the field count before this push: 10 for the first, 20 for the
            // second.
            spec.x = 10.0 * static_cast<double>(card.fields.size() + 1);
            spec.y = 5;
            spec.w = spec.h = 8;
            card.fields.push_back(spec);

            FieldMeasure m;
            m.status = f.status;
            // Any status other than Measured gives ok = false.
            m.ok = f.status == FieldMeasure::Measured;
            m.count = f.count;
            m.r = f.r, m.g = f.g, m.b = f.b;
            m.clip = f.clip;
            measure.fields.push_back(m);
        }
        cards.push_back(card);
        measures.push_back(measure);
    }
}

std::vector<const CardSpec*> MeasuredCards::cardPointers() const
{
    std::vector<const CardSpec*> out;
    for (const CardSpec& c : cards)
        out.push_back(&c);
    return out;
}

std::vector<const CardMeasure*> MeasuredCards::measurePointers() const
{
    std::vector<const CardMeasure*> out;
    for (const CardMeasure& m : measures)
        out.push_back(&m);
    return out;
}

} // namespace tintrel::test
