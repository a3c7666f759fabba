/*
 * Drives the full-screen picture view through wheel zoom, right-button panning, tile changes,
 * resizing and screen changes. It checks the view's fit, zoom and offset state and what it paints.
 * A 192 x 108 test picture fills the 1920 x 1080 view at exactly ten view pixels per picture
 * pixel, so zoom steps give round numbers. Painted output is checked against an independent
 * reference rendering and against single pixels of separator bars and empty slots. Further tests
 * cover a zero-size view, a close refused through onClose and minimize notices through
 * onMinimized.
 */
#include "kit/FullView.h"
#include "kit/support/Pixels.h"
#include "kit/support/ViewDriver.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using viewdriver::testPicture;
using viewdriver::wheel;

// The view with the fit state readable.
class View : public orvik::FullView {
public:
    using FullView::fitScale;
    using FullView::fittedRect;
    // Exposes the tiles the view currently holds, which the reference rendering needs in order to
    // lay out the same slots.
    const QList<orvik::Tile>& shownTiles() const { return tiles; }
};

// A 192 x 108 picture in a 1920 x 1080 view: each picture pixel covers 10 x 10 view pixels.
class FullViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setTiles({{testPicture(192, 108), 1}});
        // Full screen on the 1080-line screen is what gives the view the 1920 x 1080 size that the
        // fit numbers below rely on.
        viewdriver::showFullScreenOn(view, "HD");
        ASSERT_EQ(view.size(), QSize(1920, 1080));
    }
    // Releases the right button so no test leaves a pan held when the view goes away.
    void TearDown() override { QTest::mouseRelease(&view, Qt::RightButton); }

    // The picture point under a view point.
    QPointF pictureAt(QPointF p) const { return (p - view.offset) / view.zoom; }

    View view;
};

TEST_F(FullViewTest, FitsThePictureToTheView)
{
    view.ensureFit();
    // 1920 / 192 and 1080 / 108 are both 10, so the picture fills the view with no border and a
    // zero offset.
    EXPECT_DOUBLE_EQ(view.fitScale, 10.0);
    EXPECT_DOUBLE_EQ(view.zoom, 10.0);
    EXPECT_EQ(view.offset, QPointF(0, 0));
    EXPECT_EQ(view.fittedRect, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(view.imageRects(), QList<QRect>{QRect(0, 0, 1920, 1080)});
}

TEST_F(FullViewTest, WheelZoomStaysBetweenTheFitAndThirtyTwoTimesIt)
{
    // Zooming out from the fit does nothing: the fit is the lower bound and the view stays
    // unzoomed.
    wheel(view, {960, 540}, -120);
    EXPECT_DOUBLE_EQ(view.zoom, 10.0);
    EXPECT_FALSE(view.zoomed);

    // 1.25^15 is about 28, 1.25^16 about 35.5.
    for (int i = 0; i < 15; ++i)
        wheel(view, {960, 540}, 120);
    // Each 120-unit notch multiplies the zoom by 1.25. After 15 notches it is about 284, still
    // below the cap of 32 x 10 = 320; the 16th would reach about 355 and is clamped to 320.
    EXPECT_LT(view.zoom, 320.0);
    wheel(view, {960, 540}, 120);
    EXPECT_DOUBLE_EQ(view.zoom, 320.0);
    EXPECT_TRUE(view.zoomed);

    // Thirty notches back overshoot the fit; the zoom clamps at 10 and the view returns to its
    // fitted, unzoomed state with the offset reset.
    for (int i = 0; i < 30; ++i)
        wheel(view, {960, 540}, -120);
    EXPECT_DOUBLE_EQ(view.zoom, 10.0);
    EXPECT_FALSE(view.zoomed);
    EXPECT_EQ(view.offset, QPointF(0, 0));
}

TEST_F(FullViewTest, WheelZoomKeepsThePicturePointUnderThePointer)
{
    struct Case {
        QPoint pointer;
        int angle;
        double zoom;
    } const cases[] = {{{500, 300}, 120, 12.5}, {{1700, 900}, 240, 15.625}, {{37, 1021}, 60, 10 * std::sqrt(1.25)}};
    for (const Case& c : cases) {
        // Clearing zoomed and refitting puts each case back at zoom 10 and offset 0.
        view.zoomed = false;
        view.ensureFit();
        const QPointF before = pictureAt(c.pointer);
        wheel(view, c.pointer, c.angle);
        EXPECT_NEAR(view.zoom, c.zoom, 1e-9) << c.pointer.x() << "," << c.pointer.y();
        const QPointF after = pictureAt(c.pointer);
        EXPECT_NEAR(after.x(), before.x(), 1e-9) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_NEAR(after.y(), before.y(), 1e-9) << c.pointer.x() << "," << c.pointer.y();
    }
}

// From a zoomed view: the offset is the pointer minus its distance to the offset times the new zoom over the old,
// computed in that order, so that repeated steps land on the same pixels every time.
TEST_F(FullViewTest, WheelZoomScalesTheDistanceToThePointerByNewOverOldZoom)
{
    struct Case {
        QPoint pointer;
        int angle;
    } const cases[] = {{{294, 777}, 60}, {{488, 777}, 60}, {{1700, 900}, 240}};
    for (const Case& c : cases) {
        view.zoomed = false;
        // Each case starts one notch in at (500, 300), so the step under test begins from an
        // already zoomed view.
        wheel(view, {500, 300}, 120);
        const double oldZoom = view.zoom;
        const QPointF oldOffset = view.offset;
        wheel(view, c.pointer, c.angle);
        const QPointF pointer(c.pointer);
        // The reference formula is written in the same order of operations. Exact equality is
        // asserted, so an arithmetic order that rounds differently fails here.
        const QPointF want = pointer - (pointer - oldOffset) * view.zoom / oldZoom;
        EXPECT_EQ(view.offset.x(), want.x()) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(view.offset.y(), want.y()) << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST_F(FullViewTest, RightButtonPansOnlyWhenZoomed)
{
    // Unzoomed, a right-button drag leaves the picture where the fit put it.
    QTest::mousePress(&view, Qt::RightButton, {}, {900, 500});
    QTest::mouseMove(&view, {700, 400});
    QTest::mouseRelease(&view, Qt::RightButton, {}, {700, 400});
    EXPECT_EQ(view.offset, QPointF(0, 0));

    wheel(view, {960, 540}, 360); // 1.25^3: the picture is 3750 x 2109 view pixels
    const QPointF zoomedOffset = view.offset;
    QTest::mousePress(&view, Qt::RightButton, {}, {900, 500});
    QTest::mouseMove(&view, {800, 450});
    // While zoomed the offset follows the drag: moving from (900, 500) to (800, 450) shifts it by
    // (-100, -50).
    EXPECT_EQ(view.offset, zoomedOffset + QPointF(-100, -50));
    // Dragging far to the right stops where the picture's left edge meets the view's.
    QTest::mouseMove(&view, {1900, 450});
    EXPECT_EQ(view.offset.x(), 0.0);
    QTest::mouseRelease(&view, Qt::RightButton, {}, {1900, 450});
    // After the release the cursor is back to the arrow.
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FullViewTest, NewTilesKeepZoomOnlyForTheSamePicture)
{
    const QImage picture = testPicture(192, 108);
    struct Case {
        const char* name;
        QList<orvik::Tile> tiles;
        bool keepsZoom;
    } const cases[] = {
        {"same key", {{picture, 1}}, true},
        {"same picture, other key", {{picture, 2}}, false},
        {"second tile", {{picture, 1}, {picture, 1}}, false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same single tile under key 1, zoomed one notch, then swaps in
        // the case's tiles.
        view.setTiles({{picture, 1}});
        wheel(view, {960, 540}, 120);
        ASSERT_TRUE(view.zoomed) << c.name;
        view.setTiles(c.tiles);
        // The zoom survives only when exactly one tile with the same key comes in; a different key
        // or a second tile returns the view to the fit.
        EXPECT_EQ(view.zoomed, c.keepsZoom) << c.name;
    }
}

// The picture drawn the plain way: each tile's whole picture smoothly scaled into its rectangle on black.
QImage plainRendering(const View& view)
{
    QImage frame(view.size(), QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QList<orvik::Tile>& tiles = view.shownTiles();
    // Slot rectangles come from the view for this tile count, so the reference lays tiles out the
    // same way; only the single-tile path uses offset and zoom.
    const QList<QRectF> slotList = view.slotRects(tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        const QImage& image = tiles[i].image;
        // A lone null image takes the slot path, like several tiles do.
        const bool single = tiles.size() == 1 && !image.isNull();
        p.drawImage(single ? QRectF(view.offset, QSizeF(image.size()) * view.zoom)
                           : orvik::FullView::fitRect(image.size(), slotList[i]),
                    image);
    }
    return frame;
}

// Every change of picture, zoom, offset, size or screen shows at once: nothing kept from an earlier paint stays.
TEST_F(FullViewTest, ShowsThePictureAsItIsNowAfterEveryChange)
{
    const QImage first = testPicture(192, 108);
    const QImage second = first.mirrored(true, true);
    QImage edited = second;
    edited.fill(QColor(200, 40, 90));
    const QImage large = testPicture(1600, 900);
    struct Step {
        const char* name;
        std::function<void()> change;
    } const steps[] = {
        {"fitted", [] {}},
        {"zoomed at a point",
         [&] {
             wheel(view, {400, 300}, 240);
         }},
        {"panned",
         [&] {
             QTest::mousePress(&view, Qt::RightButton, {}, {900, 500});
             QTest::mouseMove(&view, {760, 430});
             QTest::mouseRelease(&view, Qt::RightButton, {}, {760, 430});
         }},
        {"another picture under the same key",
         [&] {
             view.setTiles({{second, 1}});
         }},
        {"the same picture edited",
         [&] {
             view.setTiles({{edited, 1}});
         }},
        {"back to the fit from outside", [&] { view.zoomed = false; }},
        {"zoomed at the corner",
         [&] {
             wheel(view, {1900, 1060}, 360);
         }},
        {"offset moved from outside", [&] { view.offset += QPointF(-37.5, -12.25); }},
        {"two pictures",
         [&] {
             view.setTiles({{first, 1}, {second, 2}});
         }},
        {"one again",
         [&] {
             view.setTiles({{first, 1}});
         }},
        {"resized", [&] { view.resize(1280, 720); }},
        {"a picture larger than the view",
         [&] {
             view.setTiles({{large, 3}});
         }},
        {"zoomed into it",
         [&] {
             wheel(view, {1000, 200}, 600);
         }},
        {"clipped to the fit, here the whole view", [&] { view.clipToFit = true; }},
        {"on the 2160-line screen", [&] { viewdriver::showFullScreenOn(view, "UHD"); }},
    };
    for (const Step& step : steps) {
        // Steps run in order on the same view, so each starts from the state the earlier steps
        // left.
        step.change();
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage want = plainRendering(view);
        ASSERT_EQ(shown.size(), want.size()) << step.name;
        int wrong = 0;
        // Every 7th row and 11th column is sampled, and each channel may differ by up to 3 to
        // allow for small differences in smooth scaling.
        for (int y = 0; y < want.height(); y += 7)
            for (int x = 0; x < want.width(); x += 11)
                if (!pixels::near(shown.pixelColor(x, y), want.pixelColor(x, y), 3))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << step.name;
    }
}

// The colour of the view at p, as the user sees it.
QColor shownAt(const QImage& shot, int x, int y)
{
    return shot.pixelColor(x, y);
}

TEST(FullViewSeparators, AreTwoPixelBarsAcrossTheMiddleOfA2160LineView)
{
    const QImage picture = testPicture(192, 108);
    orvik::FullView view;
    view.separators = true;
    viewdriver::showFullScreenOn(view, "UHD");
    ASSERT_EQ(view.size(), QSize(3840, 2160));

    view.setTiles({{picture, 1}, {picture, 2}});
    QImage shot = view.grab().toImage();
    // On the 3840-wide view the vertical bar covers columns 1919 and 1920, the two either side of
    // the middle, and neither neighbour.
    for (int x : {1919, 1920})
        EXPECT_EQ(shownAt(shot, x, 1080), QColor(Qt::white)) << "x " << x;
    for (int x : {1918, 1921})
        EXPECT_NE(shownAt(shot, x, 1080), QColor(Qt::white)) << "x " << x;
    // With two pictures only the vertical bar is drawn, so a point on the middle row away from it
    // is not white.
    EXPECT_NE(shownAt(shot, 1000, 1079), QColor(Qt::white)) << "no horizontal bar with two pictures";

    view.setTiles({{picture, 1}, {picture, 2}, {picture, 3}, {picture, 4}});
    shot = view.grab().toImage();
    // Four pictures add the horizontal bar on rows 1079 and 1080.
    for (int y : {1079, 1080})
        EXPECT_EQ(shownAt(shot, 1000, y), QColor(Qt::white)) << "y " << y;
    for (int y : {1078, 1081})
        EXPECT_NE(shownAt(shot, 1000, y), QColor(Qt::white)) << "y " << y;
}

TEST(FullViewSlots, ThreePicturesLeaveTheFourthQuarterBlack)
{
    const QImage picture = testPicture(192, 108);
    orvik::FullView view;
    view.separators = true;
    viewdriver::showFullScreenOn(view, "HD");
    view.setTiles({{picture, 1}, {picture, 2}, {picture, 3}});

    // Three tiles take the top-left, top-right and bottom-left quarters; no slot covers the
    // bottom-right.
    EXPECT_EQ(view.slotRects(3), (QList<QRectF>{{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 960, 540}}));
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shownAt(shot, 1440, 810), QColor(Qt::black));
    // At 1920 x 1080 the checked bar pixels are column 960 and row 540, with column 959 and row
    // 541 left unbarred.
    EXPECT_EQ(shownAt(shot, 960, 100), QColor(Qt::white));
    EXPECT_NE(shownAt(shot, 959, 100), QColor(Qt::white));
    EXPECT_EQ(shownAt(shot, 100, 540), QColor(Qt::white));
    EXPECT_NE(shownAt(shot, 100, 541), QColor(Qt::white));
}

TEST(FullViewSlots, MoreThanFourPicturesShowTheFirstFour)
{
    const QImage picture = testPicture(192, 108);
    orvik::FullView view;
    viewdriver::showFullScreenOn(view, "HD");
    // Six tiles, all sharing key 1.
    view.setTiles(QList<orvik::Tile>(6, {picture, 1}));

    // Only four quarter rectangles are reported, and the bottom-right quarter now shows a picture.
    EXPECT_EQ(view.imageRects(),
              (QList<QRect>{{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 960, 540}, {960, 540, 960, 540}}));
    const QImage shot = view.grab().toImage();
    EXPECT_NE(shownAt(shot, 1440, 810), QColor(Qt::black));
}

TEST(FullViewEmpty, AViewWithoutSizeNeverDividesByZero)
{
    View view;
    // With a zero size, any fit derived from the view's size degenerates. Each call below must
    // still leave the zoom finite and positive and the offset finite.
    view.resize(0, 0);
    ASSERT_TRUE(view.size().isEmpty());
    view.setTiles({{testPicture(192, 108), 1}});
    wheel(view, {0, 0}, 120);
    QTest::mousePress(&view, Qt::RightButton, {}, {0, 0});
    QTest::mouseMove(&view, {5, 5});
    QTest::mouseRelease(&view, Qt::RightButton, {}, {5, 5});
    view.grab();

    EXPECT_TRUE(std::isfinite(view.zoom) && view.zoom > 0) << view.zoom;
    EXPECT_TRUE(std::isfinite(view.offset.x()) && std::isfinite(view.offset.y()));
    // An empty picture size fits to the slot rectangle unchanged.
    EXPECT_EQ(view.fitRect(QSize(), QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
}

TEST(FullViewWindow, ARefusedCloseKeepsTheViewOpen)
{
    orvik::FullView view;
    viewdriver::showFullScreenOn(view, "HD");
    int asked = 0;
    view.onClose = [&] {
        ++asked;
        // Returning false refuses the close.
        return false;
    };
    // close() reports the refusal, onClose was asked exactly once, and the view stays shown.
    EXPECT_FALSE(view.close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(view.isVisible());
}

TEST(FullViewWindow, TellsOfMinimizeAndRestore)
{
    orvik::FullView view;
    viewdriver::showFullScreenOn(view, "HD");
    QList<bool> told;
    view.onMinimized = [&](bool minimized) { told.append(minimized); };
    view.setWindowState(Qt::WindowMinimized);
    view.setWindowState(Qt::WindowNoState);
    // Minimizing reports true and restoring reports false, in that order.
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

} // namespace
