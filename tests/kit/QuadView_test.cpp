#include "kit/QuadView.h"
#include "kit/Style.h"
#include "kit/support/Pixels.h"
#include "kit/support/ViewDriver.h"

#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using viewdriver::testPicture;

class View : public orvik::QuadView {
public:
    View() : QuadView(2, true, false) {}
    using QuadView::lens;
    using QuadView::lensLineW;
    using QuadView::lensRadius;
};

// Where corner k of quad i is shown.
QPointF cornerAt(const View& view, int i, int k)
{
    const View::Quad& q = view.quads[i];
    return q.bound[k] ? q.imageCorners[k] * view.zoom + view.offset : q.widgetCorners[k];
}

// The square placed first: side 1080 / 3 around the middle of the view.
const QPointF kSquare[4] = {{780, 360}, {1140, 360}, {1140, 720}, {780, 720}};

bool near(QColor c, QColor want, int tolerance = 40)
{
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// A 192 x 108 picture on the 1920 x 1080 screen: picture pixel (x, y) covers view pixels 10x .. 10x + 9.
// At the Medium menu size the handle side is 9 and a corner is hit within 27 pixels.
class QuadViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setTiles({{testPicture(192, 108), 1}});
        view.marking = true;
        view.current = 0;
        view.onQuadChanged = [this](int quad, int bound) { changes.append({quad, bound}); };
        viewdriver::showFullScreenOn(view, "HD");
        ASSERT_EQ(view.size(), QSize(1920, 1080));
    }
    void TearDown() override
    {
        // Clears the test library's own button state for the next case.
        QTest::mouseRelease(&view, Qt::LeftButton);
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    }

    // Binds corner k of the first square at a view point.
    void bindCorner(int k, QPoint at) { drag(kSquare[k].toPoint(), at); }

    View view;
    QList<QPair<int, int>> changes;
};

TEST_F(QuadViewTest, APressTakesTheNearestCornerWithinThreeHandleSides)
{
    struct Case {
        QPoint press;
        int corner; // -1: none
    } const cases[] = {{{807, 360}, 0},  {{753, 360}, 0},  {{752, 360}, -1}, {{780, 333}, 0},
                       {{780, 332}, -1}, {{1167, 720}, 2}, {{1140, 693}, 2}};
    for (const Case& c : cases) {
        view.resetQuad(0);
        drag(c.press, c.press + QPoint(40, 50));
        for (int k = 0; k < 4; ++k) {
            const QPointF want = k == c.corner ? kSquare[k] + QPointF(45, 55) : kSquare[k]; // dropped on a pixel centre
            EXPECT_EQ(cornerAt(view, 0, k), want) << "press " << c.press.x() << "," << c.press.y() << " corner " << k;
        }
    }
}

TEST_F(QuadViewTest, OnATieTheLaterCornerWins)
{
    View::Quad& quad = view.quads[0];
    quad.active = true;
    quad.widgetCorners = {QPointF(500, 500), QPointF(540, 500), QPointF(540, 900), QPointF(500, 900)};
    drag({520, 500}, {600, 600});
    EXPECT_EQ(cornerAt(view, 0, 0), QPointF(500, 500));
    EXPECT_EQ(cornerAt(view, 0, 1), QPointF(625, 605));
}

TEST_F(QuadViewTest, ACornerFollowsOnlyAfterMoreThanThreePixels)
{
    struct Case {
        QPoint step;
        bool follows;
    } const cases[] = {{{3, 0}, false}, {{0, -3}, false}, {{2, 2}, false}, {{4, 0}, true}, {{2, 3}, true}};
    for (const Case& c : cases) {
        view.resetQuad(0);
        changes.clear();
        const QPoint from = kSquare[0].toPoint();
        QTest::mousePress(&view, Qt::LeftButton, {}, from);
        QTest::mouseMove(&view, from + c.step);
        const QString name = QString("step %1,%2").arg(c.step.x()).arg(c.step.y());
        EXPECT_EQ(view.lens, c.follows) << name.toStdString();
        EXPECT_EQ(view.cursor().shape() == Qt::BlankCursor, c.follows) << name.toStdString();
        QTest::mouseRelease(&view, Qt::LeftButton, {}, from + c.step);
        EXPECT_EQ(view.quads[0].bound[0], c.follows) << name.toStdString();
        EXPECT_EQ(cornerAt(view, 0, 0) != kSquare[0], c.follows) << name.toStdString();
        EXPECT_NE(view.cursor().shape(), Qt::BlankCursor) << name.toStdString();
        EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, c.follows ? 1 : 0}})) << name.toStdString();
    }
}

TEST_F(QuadViewTest, ADropOnThePictureBindsToThePixelCentre)
{
    struct Case {
        QPoint drop;
        bool binds;
        QPointF picture;
    } const cases[] = {
        {{109, 202}, true, {10.5, 20.5}}, {{1, 1}, true, {0.5, 0.5}}, {{1919, 1079}, true, {191.5, 107.5}},
        {{-1, 300}, false, {}},           {{1920, 300}, false, {}},   {{500, 1080}, false, {}},
    };
    for (const Case& c : cases) {
        view.resetQuad(0);
        changes.clear();
        bindCorner(0, c.drop);
        const View::Quad& quad = view.quads[0];
        const QString name = QString("drop %1,%2").arg(c.drop.x()).arg(c.drop.y());
        EXPECT_EQ(quad.bound[0], c.binds) << name.toStdString();
        if (c.binds)
            EXPECT_EQ(quad.imageCorners[0], c.picture) << name.toStdString();
        else
            EXPECT_EQ(quad.widgetCorners[0], QPointF(c.drop)) << name.toStdString();
        EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, c.binds ? 1 : 0}})) << name.toStdString();
    }
}

TEST_F(QuadViewTest, AClickOnABoundCornerFreesItWhereItIs)
{
    bindCorner(0, {109, 202});
    ASSERT_EQ(view.boundQuad(0)[0], QPointF(10.5, 20.5));

    QTest::mouseClick(&view, Qt::LeftButton, {}, {107, 203});
    EXPECT_FALSE(view.quads[0].bound[0]);
    EXPECT_EQ(cornerAt(view, 0, 0), QPointF(105, 205));

    // A click on a free corner changes nothing, but the hook hears of it like of every release.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {107, 203});
    EXPECT_EQ(cornerAt(view, 0, 0), QPointF(105, 205));
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, 1}, {0, 0}, {0, 0}}));
    EXPECT_EQ(view.boundCount(0), 0);
    EXPECT_EQ(view.boundCount(7), 0);
    EXPECT_TRUE(view.boundQuad(-1).isEmpty());
}

TEST_F(QuadViewTest, MovingTheQuadShiftsOnlyItsFreeCorners)
{
    bindCorner(0, {790, 370});
    bindCorner(1, {1130, 370});
    ASSERT_EQ(view.boundCount(0), 2);
    changes.clear();

    QTest::mousePress(&view, Qt::LeftButton, {}, {960, 540});
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(&view, {975, 560});
    QTest::mouseMove(&view, {990, 580});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {990, 580});

    EXPECT_EQ(cornerAt(view, 0, 0), QPointF(795, 375));
    EXPECT_EQ(cornerAt(view, 0, 1), QPointF(1135, 375));
    EXPECT_EQ(cornerAt(view, 0, 2), QPointF(1170, 760));
    EXPECT_EQ(cornerAt(view, 0, 3), QPointF(810, 760));
    EXPECT_TRUE(changes.isEmpty()) << "a quad move is no corner edit";
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(QuadViewTest, ALostReleaseEndsTheDragAtTheNextMove)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, {780, 360});
    QTest::mouseMove(&view, {600, 500});
    ASSERT_EQ(view.cursor().shape(), Qt::BlankCursor);

    viewdriver::moveWithoutButtons(view, {610, 500});
    EXPECT_FALSE(view.lens);
    EXPECT_NE(view.cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(view.boundQuad(0)[0], QPointF(61.5, 50.5));
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, 1}}));
}

TEST_F(QuadViewTest, TheCursorComesBackWhenTheApplicationStopsMarkingDuringADrag)
{
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    } const cases[] = {
        {"marking off", [](View& v) { v.marking = false; }},
        {"no current quad", [](View& v) { v.current = -1; }},
    };
    for (const Case& c : cases) {
        view.marking = true;
        view.current = 0;
        view.resetQuad(0);
        QTest::mousePress(&view, Qt::LeftButton, {}, {780, 360});
        QTest::mouseMove(&view, {600, 500});
        ASSERT_EQ(view.cursor().shape(), Qt::BlankCursor) << c.name;
        c.change(view);
        QTest::mouseMove(&view, {610, 500});
        QTest::mouseRelease(&view, Qt::LeftButton, {}, {610, 500});
        EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor) << c.name;
        EXPECT_FALSE(view.lens) << c.name;
    }
}

TEST_F(QuadViewTest, ARightReleaseEndsACornerDragAndARightPanLeavesTheQuadsAlone)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, {780, 360});
    QTest::mouseMove(&view, {600, 500});
    QTest::mouseRelease(&view, Qt::RightButton, {}, {600, 500});
    EXPECT_FALSE(view.lens);
    EXPECT_EQ(changes.size(), 1);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {600, 500});

    changes.clear();
    viewdriver::wheel(view, {960, 540}, 240);
    const QPointF corner = cornerAt(view, 0, 1);
    QTest::mousePress(&view, Qt::RightButton, {}, corner.toPoint());
    QTest::mouseMove(&view, corner.toPoint() + QPoint(-50, 30));
    QTest::mouseRelease(&view, Qt::RightButton, {}, corner.toPoint() + QPoint(-50, 30));
    EXPECT_EQ(cornerAt(view, 0, 1), corner) << "a free corner stays in the view while the picture pans";
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(QuadViewTest, LensSizeFollowsTheViewHeight)
{
    EXPECT_DOUBLE_EQ(view.lensRadius(), 110);
    EXPECT_DOUBLE_EQ(view.lensLineW(), 2);
    view.resize(1280, 720);
    EXPECT_NEAR(view.lensRadius(), 73.333, 1e-3);
    EXPECT_DOUBLE_EQ(view.lensLineW(), 1.5);
}

// The lens sits up and to the left of the dragged corner, or, on each axis where that leaves the view, below or to
// the right. Screenshots go to the build folder for a look.
TEST_F(QuadViewTest, TheLensShowsThePictureBesideTheDraggedCorner)
{
    struct Case {
        const char* file;
        int corner;
        QPoint to;
        QPointF centre;
        QPoint grid, cell; // from the centre: on the grid column under the point, and in the plain cell beside it
    } const cases[] = {
        // Each point lies on a dark grid column of the picture, which the lens shows 80 pixels wide: picture
        // x 10.3 puts the column at -24 .. 56 from the centre, x 100.5 at -40 .. 40. Near the left edge only
        // the horizontal placement flips.
        {"lens-corner.png", 0, {103, 47}, {103 + 137.5, 47 + 137.5}, {50, -30}, {-60, -30}},
        {"lens-middle.png", 1, {1005, 505}, {1005 - 137.5, 505 - 137.5}, {30, -60}, {-60, -60}},
        {"lens-left-edge.png", 3, {103, 505}, {103 + 137.5, 505 - 137.5}, {50, -60}, {-60, -60}},
    };
    for (const Case& c : cases) {
        view.resetQuad(0);
        QTest::mousePress(&view, Qt::LeftButton, {}, kSquare[c.corner].toPoint());
        QTest::mouseMove(&view, c.to);
        const QImage shot = view.grab().toImage();
        shot.save(QString(TINTREL_BINARY_DIR) + "/" + c.file);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, c.to);

        const int cx = int(c.centre.x()), cy = int(c.centre.y());
        // The white rim, radius 110; the lilac cross-hair arm left of the centre, inside the rim.
        EXPECT_TRUE(near(shot.pixelColor(cx + 110, cy), Qt::white, 60)) << c.file;
        EXPECT_TRUE(near(shot.pixelColor(cx, cy - 110), Qt::white, 60)) << c.file;
        EXPECT_TRUE(near(shot.pixelColor(cx - 80, cy), orvik::kLilac)) << c.file;
        // Just outside the rim the plain picture shows again.
        EXPECT_FALSE(near(shot.pixelColor(cx + 116, cy), Qt::white, 60)) << c.file;
        // Eight times the view's zoom: the grid column reaches as far as it does only at that magnification.
        const QColor grid(30, 30, 30);
        EXPECT_TRUE(near(shot.pixelColor(QPoint(cx, cy) + c.grid), grid, 10)) << c.file;
        EXPECT_FALSE(near(shot.pixelColor(QPoint(cx, cy) + c.cell), grid, 10)) << c.file;
    }
}

// Handles are lilac when bound and black when free, outlined in white, and the hovered one grows to 1.4 times the
// side; a fully bound quad is filled lilac at alpha 60; a dragged corner shows a cross-hair instead of its handle.
// Corners sit on view pixel boundaries, so a handle of side 9 covers pixels -4 .. 4 around its corner.
TEST_F(QuadViewTest, DrawsHandlesFillAndCrossHairAsMarked)
{
    view.fill = true;
    view.marking = false;
    const QImage plain = pixels::shot(view);
    view.marking = true;
    const QPoint corners[4] = {{305, 305}, {705, 305}, {705, 605}, {305, 605}};
    for (int k = 0; k < 4; ++k)
        bindCorner(k, corners[k]);
    ASSERT_EQ(view.boundCount(0), 4);
    viewdriver::moveWithoutButtons(view, {1500, 900});

    const QPoint inside(505, 455);
    const QColor filled = pixels::over(QColor(168, 85, 247, 60), plain.pixelColor(inside));
    struct Probe {
        const char* name;
        QPoint at;
        QColor want;
        int tolerance;
    };
    const auto check = [&](const char* stage, std::initializer_list<Probe> probes) {
        const QImage shot = pixels::shot(view);
        for (const Probe& probe : probes)
            EXPECT_TRUE(pixels::near(shot.pixelColor(probe.at), probe.want, probe.tolerance))
                << stage << ": " << probe.name << " is " << pixels::text(shot.pixelColor(probe.at)) << ", not "
                << pixels::text(probe.want);
    };
    check("all bound", {{"bound handle", {303, 303}, orvik::kLilac, 3},
                        {"handle outline", {309, 305}, Qt::white, 3},
                        {"beside the handle", {310, 303}, plain.pixelColor(310, 303), 3},
                        {"inside the quad", inside, filled, 3}});

    viewdriver::moveWithoutButtons(view, corners[0]);
    check("hovered", {{"beside the corner", {310, 303}, orvik::kLilac, 40}});

    QTest::mouseClick(&view, Qt::LeftButton, {}, corners[2]);
    ASSERT_EQ(view.boundCount(0), 3);
    check("one corner freed",
          {{"free handle", {703, 603}, Qt::black, 3}, {"inside the quad", inside, plain.pixelColor(inside), 3}});

    // The lens lies up and to the left, away from the dragged corner at (415, 415).
    QTest::mousePress(&view, Qt::LeftButton, {}, corners[0]);
    QTest::mouseMove(&view, {415, 415});
    check("dragged", {{"where the handle was", {418, 418}, plain.pixelColor(418, 418), 3},
                      {"cross-hair arm, white half over black", {423, 415}, QColor(128, 128, 128), 12}});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {415, 415});
}

TEST_F(QuadViewTest, OtherQuadsShowOnlyOnceACornerIsBound)
{
    // The handle of the other quad's top-left corner lies away from the current quad.
    const QPoint handle(115, 615);
    const QColor plain = view.grab().toImage().pixelColor(handle);

    View::Quad& other = view.quads[1];
    other.active = true;
    other.widgetCorners = {QPointF(handle), QPointF(415, 615), QPointF(415, 915), QPointF(115, 915)};
    EXPECT_EQ(view.grab().toImage().pixelColor(handle), plain);

    other.bound[1] = true;
    other.imageCorners[1] = QPointF(40.5, 60.5);
    EXPECT_LT(view.grab().toImage().pixelColor(handle).green(), plain.green() - 30) << "a dimmed black handle";
}

} // namespace
