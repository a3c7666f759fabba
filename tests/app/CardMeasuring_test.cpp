/*
 * Checks how the app's card sets feed the tintrel measuring code. cardSpecsOf turns each CardSet
 * into CardSpecs whose fields carry a FieldKind and colour channels from 0 to 1. image16 exposes a
 * 16-bit QImage as a raw view. measureMarked takes corners marked on a smaller display picture,
 * maps them onto the full picture and measures every field. The MeasureMarked fixture renders a
 * tinted scene of the first seed card, and MeasuringPicture writes PNG files into the test home
 * folder for measuringPicture to take or leave out; measuringKey is checked as the string that
 * names one such picture.
 */
#include "app/autolut/CardMeasuring.h"
#include "support/CardScene.h"
#include "support/Seed.h"
#include "tests/support/TestMain.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The colour card gets one field for each known colour class, followed by two classes that are not
// in kFieldColors. Every field has the same position, size, percentage and colour, so only its
// kind and name may differ.
TEST(CardSpecsOf, TakesEveryCardAndFieldWithItsKindFromTheColourClass)
{
    CardSet set;
    set.cards = {newCard(QStringLiteral("Graukarte")), newCard(QStringLiteral("Farbkarte"))};
    CardDef& card = set.cards[1];
    card.w = 87.5;
    card.h = 38;
    card.fields.clear();
    const QStringList classes = kFieldColors + QStringList{QStringLiteral("Lila"), QStringLiteral("weiß")};
    for (const QString& c : classes) {
        CardField f;
        f.name = c + QStringLiteral(" 75");
        f.color = c;
        f.pct = 75;
        // 255, 51, 0 becomes r 1.0, g 0.2 (51 / 255) and b 0.0 in the spec.
        f.rgb = QColor(255, 51, 0);
        f.x = 4.5, f.y = 6, f.w = 7, f.h = 8.25;
        card.fields.push_back(f);
    }
    const std::vector<tintrel::CardSpec> specs = cardSpecsOf(set);
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].name, "Graukarte");
    EXPECT_EQ(specs[0].fields.size(), 2u);
    EXPECT_EQ(specs[1].name, "Farbkarte");
    EXPECT_EQ(specs[1].w, 87.5);
    EXPECT_EQ(specs[1].h, 38);
    ASSERT_EQ(specs[1].fields.size(), size_t(classes.size()));
    for (size_t i = 0; i < specs[1].fields.size(); ++i) {
        const tintrel::FieldSpec& f = specs[1].fields[i];
        // An unknown class, or a known one in other letter case, counts as grey.
        const int kind = i < size_t(kFieldColors.size()) ? int(i) : int(tintrel::FieldKind::Grey);
        // The expected kind of a known class is its index in kFieldColors, so FieldKind must
        // follow the order of that list.
        EXPECT_EQ(int(f.kind), kind) << classes[i].toStdString();
        EXPECT_EQ(QString::fromStdString(f.name), classes[i] + QStringLiteral(" 75")) << "names stay UTF-8";
        EXPECT_EQ(f.pct, 75);
        EXPECT_DOUBLE_EQ(f.r, 1.0);
        EXPECT_DOUBLE_EQ(f.g, 0.2);
        EXPECT_DOUBLE_EQ(f.b, 0.0);
        EXPECT_EQ(f.x, 4.5);
        EXPECT_EQ(f.y, 6);
        EXPECT_EQ(f.w, 7);
        EXPECT_EQ(f.h, 8.25);
    }
    // A set without cards yields no specs rather than an error.
    EXPECT_TRUE(cardSpecsOf(CardSet()).empty());
}

// Only Format_RGBX64 is viewed. The view shares the picture's pixels and counts its stride in
// 16-bit units, so the stride is bytesPerLine / 2. RGBA64, which is also 16-bit, an 8-bit format
// and a null picture all give a null bits pointer.
TEST(Image16, PointsIntoA16BitPictureOnly)
{
    const QImage picture(5, 3, QImage::Format_RGBX64);
    const tintrel::Image16 view = image16(picture);
    EXPECT_EQ(view.bits, reinterpret_cast<const std::uint16_t*>(picture.constBits()));
    EXPECT_EQ(view.stride, picture.bytesPerLine() / 2);
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 3);
    for (const QImage::Format f : {QImage::Format_RGB32, QImage::Format_RGBA64, QImage::Format_Invalid})
        EXPECT_EQ(image16(f == QImage::Format_Invalid ? QImage() : QImage(5, 3, f)).bits, nullptr) << int(f);
}

// Renders one 1280 x 720 picture of the first seed set's first card, placed on the quad grey and
// tinted by scene::tintedCamera, so each test measures known field colours.
class MeasureMarked : public ::testing::Test {
protected:
    void SetUp() override
    {
        sets = seedSets();
        ASSERT_FALSE(sets.empty());
        specs = cardSpecsOf(sets[0]);
        full = scene::render(QSize(1280, 720), 0.3, {{&sets[0].cards[0], grey}}, sets[0].zoom, scene::tintedCamera);
    }

    std::vector<CardSet> sets;
    std::vector<tintrel::CardSpec> specs;
    // Card corners in full-picture pixels, clockwise from the top left, skewed so that the card is
    // not an axis-aligned rectangle.
    const tintrel::Quad grey = {tintrel::Pt{300, 160}, tintrel::Pt{900, 190}, tintrel::Pt{880, 580},
                                tintrel::Pt{320, 560}};
    QImage full;
};

TEST_F(MeasureMarked, CornersMarkedOnTheDisplayPictureMeasureTheLargerOne)
{
    // Marked on a picture half as wide, from each corner of the card clockwise.
    const int orient[4] = {0, 3, 2, 1}; // card corner k at marked corner (k - first) mod 4
    for (int first = 0; first < 4; ++first) {
        const tintrel::CardMeasure m =
            measureMarked(full, QSize(640, 360), specs[0], scene::marked(grey, first, 0.5), sets[0].zoom);
        ASSERT_TRUE(m.found) << "from corner " << first;
        EXPECT_EQ(m.orient, orient[first]) << "from corner " << first;
        ASSERT_EQ(m.fields.size(), specs[0].fields.size());
        const std::vector<scene::Rgb> truth = scene::fieldColours(sets[0].cards[0], sets[0].zoom);
        for (size_t j = 0; j < m.fields.size(); ++j) {
            EXPECT_TRUE(m.fields[j].ok) << j;
            // The expected value is the card's own field colour as the tinted camera would record
            // it; only red and blue are compared, within 0.002.
            const scene::Rgb seen = scene::tintedCamera(truth[j]);
            EXPECT_NEAR(m.fields[j].r, seen[0], 0.002) << j;
            EXPECT_NEAR(m.fields[j].b, seen[2], 0.002) << j;
        }
    }
}

// measureMarked finds a card only with exactly four corners, a non-empty display size and a
// non-null full picture in the format image16 accepts. Three corners, five corners, an empty size,
// a null picture and an RGB32 copy each fail.
TEST_F(MeasureMarked, NothingWithoutFourCornersOrWithoutPictures)
{
    const QList<QPointF> corners = scene::marked(grey, 0, 0.5);
    EXPECT_TRUE(measureMarked(full, QSize(640, 360), specs[0], corners, 2).found) << "the good case";
    EXPECT_FALSE(measureMarked(full, QSize(640, 360), specs[0], corners.mid(0, 3), 2).found);
    EXPECT_FALSE(measureMarked(full, QSize(640, 360), specs[0], corners + QList<QPointF>{{1, 1}}, 2).found);
    EXPECT_FALSE(measureMarked(full, QSize(), specs[0], corners, 2).found);
    EXPECT_FALSE(measureMarked(QImage(), QSize(640, 360), specs[0], corners, 2).found);
    EXPECT_FALSE(
        measureMarked(full.convertToFormat(QImage::Format_RGB32), QSize(640, 360), specs[0], corners, 2).found);
}

TEST_F(MeasureMarked, MarksOutsideThePictureMeasureNoField)
{
    // Scaled by 2, these marks reach x 1400 and y 800, which lie beyond the 1280 x 720 full
    // picture, so each field reports Outside rather than ok.
    const QList<QPointF> outside = {{700, 400}, {900, 400}, {900, 600}, {700, 600}};
    const tintrel::CardMeasure m = measureMarked(full, QSize(640, 360), specs[0], outside, 2);
    for (const tintrel::FieldMeasure& f : m.fields) {
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.status, tintrel::FieldMeasure::Outside);
    }
}

class MeasuringPicture : public ::testing::Test {
protected:
    // A 16-bit file with a red top-left pixel; the row's source is 192 x 108.
    QString file(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGBX64);
        image.fill(QColor(20, 20, 20));
        image.setPixelColor(0, 0, QColor(255, 0, 0));
        // The size is part of the file name, so each size gets a file of its own.
        const QString path = QDir(testsupport::homeDir()).filePath(QStringLiteral("still-%1x%2.png").arg(w).arg(h));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The row's 192 x 108 source picture; files are judged against its width and shape.
    const QImage source = QImage(192, 108, QImage::Format_RGBX64);
};

// A 384 x 216 file has the source's shape at twice its width and comes back as a 16-bit picture.
// With the turn flag set, it is rotated by 180 degrees, so the red pixel moves from 0, 0 to 383,
// 215.
TEST_F(MeasuringPicture, TakesAWiderFileOfTheSameShapeTurnedLikeTheRow)
{
    const QString path = file(384, 216);
    const QImage upright = measuringPicture(path, false, source);
    ASSERT_EQ(upright.size(), QSize(384, 216));
    EXPECT_EQ(upright.format(), QImage::Format_RGBX64);
    EXPECT_EQ(upright.pixelColor(0, 0), QColor(255, 0, 0));
    const QImage turned = measuringPicture(path, true, source);
    ASSERT_EQ(turned.size(), QSize(384, 216));
    EXPECT_EQ(turned.pixelColor(383, 215), QColor(255, 0, 0)) << "turned by 180 degrees";
    EXPECT_NE(turned.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST_F(MeasuringPicture, LeavesOutFilesThatAreNotWiderOrNoLongerFit)
{
    struct Case {
        const char* name;
        int w, h;
        bool taken;
    };
    // 385 x 216 scaled to the source's height of 108 is 192.5 wide, within a pixel of 192, so it
    // is taken. 384 x 230 would be about 180 wide at that height and counts as a replaced file.
    // Files no wider than 192 are left out even when their shape matches.
    const Case cases[] = {
        {"twice as large", 384, 216, true},
        {"within a pixel at the source's width", 385, 216, true},
        {"as wide as the source", 192, 108, false},
        {"narrower", 96, 54, false},
        {"another shape: the file was replaced", 384, 230, false},
        {"a portrait picture", 384, 683, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!measuringPicture(file(c.w, c.h), false, source).isNull(), c.taken) << c.name;
    // An empty path, a missing file and a null source picture each give a null picture.
    EXPECT_TRUE(measuringPicture(QString(), false, source).isNull());
    EXPECT_TRUE(measuringPicture(QDir(testsupport::homeDir()).filePath("missing.png"), false, source).isNull());
    EXPECT_TRUE(measuringPicture(file(384, 216), false, QImage()).isNull());
}

// The key joins the path, the rotation as 0 or 1, and the source's cacheKey with bars. A null
// picture's cacheKey is 0, and a copy of the source has a cacheKey of its own, so the same file
// with another source gets another key.
TEST(MeasuringKey, NamesFileRotationAndSourcePicture)
{
    const QImage source(4, 4, QImage::Format_RGBX64);
    EXPECT_EQ(measuringKey(QStringLiteral("C:/a.png"), true, source),
              QStringLiteral("C:/a.png|1|%1").arg(source.cacheKey()));
    EXPECT_EQ(measuringKey(QString(), false, QImage()), QStringLiteral("|0|0"));
    EXPECT_NE(measuringKey(QStringLiteral("a"), false, source),
              measuringKey(QStringLiteral("a"), false, source.copy()));
}

} // namespace
