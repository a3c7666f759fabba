/*
 * Tests the free functions of the card-set module. These cover the default card from newCard,
 * which fields count as grey, which cards cardUsedInMode takes for a mode and its measured flags,
 * the preview colour of a field, and the translated label of a colour class. The helpers field and
 * card build fields from a class name, a level and an RGB value. Class names are German words and
 * are compared exactly, letter case included.
 */
#include "app/cardsets/CardSets.h"
#include "kit/Style.h"

#include <gtest/gtest.h>

namespace {

// Defaults: level 50 and mid grey 128, 128, 128; the other members keep their defaults.
CardField field(const char* color, int pct = 50, QColor rgb = QColor(0x80, 0x80, 0x80))
{
    CardField f;
    f.color = QString::fromUtf8(color);
    f.pct = pct;
    f.rgb = rgb;
    return f;
}

CardDef card(std::vector<CardField> fields)
{
    CardDef c;
    c.fields = std::move(fields);
    return c;
}

// Every field of kGreyCard is grey: Weiß, Grau, and an RGB field with equal channels 9, 9, 9. The
// Rot field keeps kColourCard from being grey.
const CardDef kGreyCard = card({field("Weiß", 97), field("Grau"), field("RGB", 0, QColor(9, 9, 9))});
const CardDef kColourCard = card({field("Rot", 100), field("Grau")});

TEST(CardSets, NewCardHoldsAWhiteAndABlackField)
{
    // In language 0 each default field is named by its class plus its level, as in "Weiß 97" and
    // "Schwarz 5".
    orvik::g_lang = 0;
    const CardDef c = newCard(QStringLiteral("Karte 1"));
    EXPECT_EQ(c.name, QStringLiteral("Karte 1"));
    EXPECT_EQ(c.w, 120);
    EXPECT_EQ(c.h, 60);
    ASSERT_EQ(c.fields.size(), 2u);
    const CardField& white = c.fields[0];
    const CardField& black = c.fields[1];
    EXPECT_EQ(white.name, QStringLiteral("Weiß 97"));
    EXPECT_EQ(white.color, QStringLiteral("Weiß"));
    EXPECT_EQ(white.pct, 97);
    EXPECT_EQ(black.name, QStringLiteral("Schwarz 5"));
    EXPECT_EQ(black.color, QStringLiteral("Schwarz"));
    EXPECT_EQ(black.pct, 5);
    for (const CardField& f : c.fields) {
        EXPECT_EQ(f.w, 16);
        EXPECT_EQ(f.h, 24);
        // y 30 is half of the card's height of 60.
        EXPECT_EQ(f.y, 30);
        EXPECT_EQ(f.rgb, QColor(0x80, 0x80, 0x80));
    }
    EXPECT_EQ(white.x, 12);
    EXPECT_EQ(black.x, 108);
}

// The match is case-sensitive and exact, so "grau" and "Weiss" are not grey. An RGB field is grey
// only when all three channels are equal: 7, 7, 8 is not.
TEST(CardSets, GreyFieldsAreTheNeutralClassesAndRgbWithEqualChannels)
{
    struct Case {
        CardField f;
        bool grey;
    } const cases[] = {
        {field("Weiß"), true},
        {field("Schwarz"), true},
        {field("Grau"), true},
        {field("RGB", 50, QColor(7, 7, 7)), true},
        {field("RGB", 50, QColor(7, 7, 8)), false},
        {field("Rot"), false},
        {field("grau"), false},
        {field("Weiss"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldIsGrey(c.f), c.grey) << c.f.color.toStdString() << " " << c.f.rgb.name().toStdString();
}

TEST(CardSets, CardUsedInModeLetsAMarkedGreyCardPushOutTheColourCardInWhiteBalance)
{
    CardSet set;
    set.cards = {kGreyCard, kColourCard};
    CardSet three = set;
    three.cards.push_back(kGreyCard);
    CardSet colourFirst;
    colourFirst.cards = {kColourCard, kColourCard};
    CardSet emptyGrey;
    emptyGrey.cards = {card({}), kColourCard};
    // In mode 0 a measured grey card pushes the colour card out. If the grey card is unmeasured,
    // only the colour card is used. Mode 1 uses every card, and indices outside the cards, -1 or
    // 3, count as used. A card with no fields counts as grey.
    struct Case {
        const CardSet* set;
        int card;
        int mode;
        bool m0, m1;
        bool used;
        const char* name;
    } const cases[] = {
        {&set, 0, 0, true, true, true, "grey card, both measured"},
        {&set, 1, 0, true, true, false, "colour card pushed out"},
        {&set, 1, 0, false, true, true, "colour card alone"},
        {&set, 0, 0, false, true, false, "unmeasured grey card"},
        {&set, 0, 1, false, false, true, "full correction, nothing measured"},
        {&set, 1, 1, false, false, true, "full correction, colour card"},
        {&three, 2, 0, true, true, false, "third card"},
        {&three, 3, 0, true, true, true, "beyond the cards"},
        {&set, -1, 0, false, false, true, "negative index"},
        {&colourFirst, 1, 0, true, true, true, "no grey-only card"},
        {&emptyGrey, 1, 0, true, true, false, "a card without fields counts as grey"},
    };
    for (const Case& c : cases) {
        // measured holds flags for the first two cards only.
        const bool measured[2] = {c.m0, c.m1};
        EXPECT_EQ(cardUsedInMode(*c.set, c.card, c.mode, measured), c.used) << c.name;
    }
}

TEST(CardSets, PreviewColourFollowsClassAndLevel)
{
    struct Case {
        CardField f;
        QColor color;
    } const cases[] = {
        {field("Grau", 120), QColor(255, 255, 255)},
        {field("Grau", 50), QColor(128, 128, 128)},
        {field("Schwarz", -4), QColor(0, 0, 0)},
        {field("Rot", 50), QColor::fromHsvF(0, 0.5f, 0.85f)},
        {field("Blau", 100), QColor::fromHsvF(240 / 360.0f, 1, 0.85f)},
        {field("Grün", 75), QColor::fromHsvF(120 / 360.0f, 0.75f, 0.85f)},
        {field("Gruen", 100), QColor::fromHsvF(0, 1, 0.85f)}, // a misspelt class draws at hue 0
        {field("RGB", 10, QColor(1, 2, 3)), QColor(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldPreviewColor(c.f).rgba(), c.color.rgba()) << c.f.color.toStdString() << " " << c.f.pct;
    // 0.85 × 255 = 216.75, which rounds to 217.
    EXPECT_EQ(fieldPreviewColor(field("Rot", 100)).rgba(), QColor(217, 0, 0).rgba());
}

TEST(CardSets, ColourLabelTranslatesKnownClassesOnly)
{
    struct Case {
        int lang;
        const char* color;
        const char* label;
    } const cases[] = {
        {1, "Grau", "Grey"}, {0, "Grau", "Grau"}, {2, "Grau", "Gris"},  {1, "Grün", "Green"},
        {1, "grau", "grau"}, {1, "RGB", "RGB"},   {2, "Weiß", "Blanc"}, {1, "Lila", "Lila"},
    };
    for (const Case& c : cases) {
        orvik::g_lang = c.lang;
        EXPECT_EQ(colorLabel(QString::fromUtf8(c.color)), QString::fromUtf8(c.label)) << c.color << " " << c.lang;
    }
    // g_lang is global, so it is set back to 0 for other tests.
    orvik::g_lang = 0;
}

} // namespace
