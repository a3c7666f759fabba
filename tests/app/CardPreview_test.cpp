/*
 * Renders a CardPreview widget of 330 x 240 pixels into an image and checks single pixels. The
 * card is scaled to the largest size that fits inside a margin and is centred, and each field is
 * drawn in its colour. The current field is outlined in lilac, and only the grey background shows
 * when there is no card or the card lacks a positive width or height.
 */
#include "app/cardsets/CardPreview.h"
#include "app/cardsets/CardSetFile.h"
#include "support/Seed.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Grabs the widget without showing it and converts the image to RGB32, so its pixels compare equal
// to the opaque values qRgb builds.
QImage render(const CardDef* card, int currentField = -1)
{
    CardPreview preview;
    preview.card = card;
    preview.currentField = currentField;
    preview.setFixedSize(330, 240);
    return preview.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Formats a pixel as r,g,b for failure messages.
std::string rgb(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

const QRgb kBackground = qRgb(232, 232, 232);

TEST(CardPreview, DrawsTheCardCentredAtTheLargestScaleThatFits)
{
    const std::vector<CardSet> sets = seedSets();
    ASSERT_EQ(sets.size(), 3u);
    // With the card spanning x 12 to 318, it is 38 t = 133.7 pixels high. Centred in 240 pixels,
    // it runs from about y 53 to y 187, so y 50 lies above it and y 190 below.
    const CardDef& colour = sets[0].cards[1]; // 87 x 38: t = 306 / 87, 306 x 133.7 pixels
    const QImage image = render(&colour);
    EXPECT_EQ(image.pixel(5, 5), kBackground);
    EXPECT_EQ(image.pixel(10, 120), kBackground) << "left of the card";
    EXPECT_EQ(image.pixel(320, 120), kBackground) << "right of the card";
    EXPECT_EQ(image.pixel(165, 50), kBackground) << "above the card";
    EXPECT_EQ(image.pixel(165, 190), kBackground) << "below the card";
    EXPECT_EQ(image.pixel(24, 120), qRgb(217, 0, 0)) << "Rot 100, inside its measured half";
    EXPECT_NE(image.pixel(13, 120), kBackground) << "the card starts at x 12";
    EXPECT_NE(image.pixel(316, 120), kBackground) << "the card ends at x 318";

    // 57 t is 200.5 pixels, still under 240, so the grey card is drawn at the same scale as the
    // colour card.
    const CardDef& grey = sets[0].cards[0]; // 87 x 57: the gap between the two rows of small fields
    const QImage greyImage = render(&grey);
    EXPECT_EQ(greyImage.pixel(165, 67), qRgb(60, 60, 60)) << rgb(greyImage.pixel(165, 67));
    EXPECT_EQ(greyImage.pixel(165, 24), qRgb(128, 128, 128)) << "Grau 50, first row";
}

TEST(CardPreview, OutlinesTheCurrentFieldInLilac)
{
    const std::vector<CardSet> sets = seedSets();
    const CardDef& colour = sets[0].cards[1];
    // Field 2, Magenta 100: 7 .. 21.6 mm wide, 0 .. 15 mm high; its left edge at x = 12 + 7 t.
    const int edge = int(12 + 7 * 306.0 / 87 + 0.5);
    // 7 t is 24.6 pixels, so the edge rounds to x 37; the outline appears there only when field
    // index 1 is current.
    const QImage plain = render(&colour);
    const QImage marked = render(&colour, 1);
    EXPECT_EQ(marked.pixel(edge, 80), qRgb(168, 85, 247)) << rgb(marked.pixel(edge, 80));
    EXPECT_NE(plain.pixel(edge, 80), qRgb(168, 85, 247));
}

// A null card, a zero height and a negative width each leave the corners and the centre in the
// background colour.
TEST(CardPreview, WithoutACardOrWithoutASizeOnlyTheBackgroundShows)
{
    CardDef flat = newCard(QStringLiteral("flat"));
    flat.h = 0;
    CardDef negative = newCard(QStringLiteral("negative"));
    negative.w = -5;
    for (const CardDef* card : std::initializer_list<const CardDef*>{nullptr, &flat, &negative}) {
        const QImage image = render(card);
        for (const QPoint p : {QPoint(0, 0), QPoint(165, 120), QPoint(329, 239)})
            EXPECT_EQ(image.pixel(p), kBackground) << (card ? card->name.toStdString() : "none");
    }
}

} // namespace
