/*
 * Keeps the global card-set list, its uid counter and the stored colour classes, and answers
 * questions about cards and fields: a default card, whether a field or card is grey, which cards a
 * mode measures, the colour a field is previewed in and a class's label. Classes are matched by
 * exact text against kFieldColors. Its first three entries count as neutral, and kRgb marks a
 * field coloured by its rgb value.
 */
#include "app/cardsets/CardSets.h"

#include "kit/Localize.h"

#include <QHash>

#include <algorithm>

std::vector<CardSet> g_cardSets;
int g_cardSetUid = 0;

const QStringList kFieldColors = {
    QStringLiteral("Weiß"), QStringLiteral("Schwarz"), QStringLiteral("Grau"), QStringLiteral("Magenta"),
    QStringLiteral("Rot"),  QStringLiteral("Gelb"),    QStringLiteral("Grün"), QStringLiteral("Cyan"),
    QStringLiteral("Blau"), QStringLiteral("RGB"),
};

namespace {

const QString kRgb = QStringLiteral("RGB");

bool isNeutralClass(const QString& c)
{
    return c == kFieldColors[0] || c == kFieldColors[1] || c == kFieldColors[2];
}

bool cardIsGreyOnly(const CardDef& card)
{
    return std::all_of(card.fields.begin(), card.fields.end(), fieldIsGrey);
}

} // namespace

CardDef newCard(const QString& name)
{
    CardDef card;
    card.name = name;
    CardField white;
    // The levels go into the names, so the default fields read "White 97" and "Black 5" to match
    // their pct.
    white.name = orvik::L("White %1").arg(97);
    white.color = kFieldColors[0];
    white.pct = 97;
    white.x = 12;
    // On the default 120 x 60 mm card the white field sits at x 12, y 30 and the black copy at x
    // 108, both 12 mm in from the sides.
    white.y = card.h / 2;
    white.w = 16;
    white.h = 24;
    CardField black = white;
    black.name = orvik::L("Black %1").arg(5);
    black.color = kFieldColors[1];
    black.pct = 5;
    black.x = card.w - 12;
    card.fields = {white, black};
    return card;
}

bool fieldIsGrey(const CardField& field)
{
    if (isNeutralClass(field.color))
        return true;
    return field.color == kRgb && field.rgb.red() == field.rgb.green() && field.rgb.green() == field.rgb.blue();
}

bool cardUsedInMode(const CardSet& set, int card, int mode, const bool measured[2])
{
    const int count = int(set.cards.size());
    if (mode == 1 || card < 0 || card >= count)
        return true;
    // Outside mode 1, cards past index 1 and unmeasured cards never count. When a measured card
    // among the first two is grey-only, only grey-only cards count: with grey card 0 and coloured
    // card 1 both measured, card 1 is left out.
    if (card > 1 || !measured[card])
        return false;
    for (int i = 0; i < std::min(count, 2); ++i)
        if (measured[i] && cardIsGreyOnly(set.cards[size_t(i)]))
            return cardIsGreyOnly(set.cards[size_t(card)]);
    return true;
}

QColor fieldPreviewColor(const CardField& field)
{
    if (field.color == kRgb)
        return field.rgb;
    // pct 50 gives v 0.5, so a neutral field is grey 128, since 0.5 * 255 + 0.5 truncates to 128.
    const double v = std::clamp(field.pct, 0, 100) / 100.0;
    if (isNeutralClass(field.color)) {
        const int grey = int(v * 255 + 0.5);
        return QColor(grey, grey, grey);
    }
    static const QHash<QString, int> hue = {
        {QStringLiteral("Magenta"), 300}, {QStringLiteral("Rot"), 0},    {QStringLiteral("Gelb"), 60},
        {QStringLiteral("Grün"), 120},    {QStringLiteral("Cyan"), 180}, {QStringLiteral("Blau"), 240},
    };
    // pct sets the saturation at a fixed value of 0.85; a class missing from the table gets hue 0.
    return QColor::fromHsvF(float(hue.value(field.color, 0) / 360.0), float(v), 0.85f, 1.0f).toRgb();
}

QString colorLabel(const QString& colorClass)
{
    static const char* const keys[] = {"White",  "Black", "Grey", "Magenta", "Red",
                                       "Yellow", "Green", "Cyan", "Blue",    "RGB"};
    const qsizetype i = kFieldColors.indexOf(colorClass);
    // keys pairs with kFieldColors by index, so both lists must keep the same order and length.
    return i < 0 ? colorClass : orvik::L(keys[i]);
}
