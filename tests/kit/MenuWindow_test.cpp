/*
 * Tests the frameless menu window through TestMenu on simulated screens chosen by their number of
 * lines. It covers chrome geometry, frame painting, wheel notches, anchoring to the nearest screen
 * corner, grip dragging, rebuilds and close handling. Each test first shows the menu through
 * showOn, whose order (set screen, move, rebuild, place, show, wait for exposure) sets up the
 * anchor the later checks read. The fixture resets orvik::g_level to 1 before and after every test
 * so none leaks into the next.
 */
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/MenuWindow.h"
#include "kit/Style.h"
#include "support/Pixels.h"
#include "support/Screens.h"
#include "support/TestMenu.h"
#include "support/ViewDriver.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pixels::near;
using pixels::text;
using testmenu::TestMenu;

QScreen* screenOf(int lines)
{
    // screens::ofHeight returns a const pointer, and setScreen needs a non-const one.
    return const_cast<QScreen*>(screens::ofHeight(lines));
}

class MenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override { orvik::g_level = 1; }
    void TearDown() override { orvik::g_level = 1; }

    // Builds the menu on the screen of that many lines with its top-left corner at `at` there, and shows it.
    void showOn(int lines, QPoint at)
    {
        QScreen* s = screenOf(lines);
        // ASSERT in a void helper returns only from the helper; the calling test still runs on.
        ASSERT_TRUE(s);
        menu.setScreen(s);
        menu.move(s->geometry().topLeft() + at);
        menu.rebuild();
        // Placing after the rebuild lets the anchor use the rebuilt window's size. The anchor
        // tests expect anchorX to be at.x() + width() for a right-hand anchor.
        menu.placeAt(s->geometry().topLeft() + at);
        menu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    // Gives the content a new size and lets the window follow it.
    void resizeContent(QSize size)
    {
        menu.block->setFixedSize(size);
        // Flushes the posted layout request so the window has resized before the caller's checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    TestMenu menu;
};

TEST_F(MenuWindowTest, ChromeSitsOnTheFrameEdgesInTheUnitOfTheScreen)
{
    struct Case {
        int lines;
        QSize window;
        QRect close, minimize, grip, settings, separator;
    } const cases[] = {
        {1080, {326, 268}, {291, 2, 19, 19}, {269, 3, 16, 16}, {143, 5, 40, 12}, {291, 247, 19, 19}, {16, 248, 16, 16}},
        {2160,
         {354, 337},
         {283, 3, 39, 39},
         {238, 6, 33, 33},
         {137, 10, 81, 24},
         {283, 295, 39, 39},
         {34, 298, 33, 33}},
    };
    // The 2160-line screen uses a larger unit, so every chrome rectangle and the window grow,
    // though not by a fixed factor.
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.lines) + " lines";
        showOn(c.lines, {200, 200});
        EXPECT_EQ(menu.size(), c.window) << name;
        EXPECT_EQ(menu.closeButton->geometry(), c.close) << name;
        EXPECT_EQ(menu.minimizeButton->geometry(), c.minimize) << name;
        EXPECT_EQ(menu.gripButton->geometry(), c.grip) << name;
        // The grip's hit area used for dragging must be exactly the grip button's rectangle.
        EXPECT_EQ(menu.gripRect(), c.grip) << name;
        EXPECT_EQ(menu.settingsButton->geometry(), c.settings) << name;
        EXPECT_EQ(menu.separatorButton->geometry(), c.separator) << name;
        EXPECT_FALSE(menu.backButton) << name;
        EXPECT_EQ(menu.closeButton->toolTip(), orvik::L("Close"));
        EXPECT_EQ(menu.minimizeButton->toolTip(), orvik::L("Minimize"));
        EXPECT_EQ(menu.settingsButton->toolTip(), orvik::L("Settings"));
        EXPECT_EQ(menu.separatorButton->toolTip(), orvik::L("Separator lines between the pictures"));
        // childAt finds the close button over the content, so the chrome is stacked on top.
        EXPECT_EQ(menu.childAt(c.close.center()), menu.closeButton) << name << ": chrome above the content";
    }
}

TEST_F(MenuWindowTest, PaintsADarkRoundedFrameWithTheTitle)
{
    showOn(2160, {200, 200});
    const double u = menu.unit;
    const QImage img = pixels::shot(menu);
    const QRectF frame = menu.frameRect();
    // The frame is inset 3 units at the sides and 15 units at top and bottom.
    EXPECT_EQ(frame, QRectF(3 * u, 15 * u, menu.width() - 6 * u, menu.height() - 30 * u));
    const QPoint inside(menu.width() / 2, menu.height() / 2);
    EXPECT_TRUE(near(img.pixelColor(inside), orvik::kMenuBg)) << text(img.pixelColor(inside));
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0) << "outside the rounded corner";
    // A point 1.5 pixels inside the frame's corner falls in the rounded-off part and must be
    // transparent.
    EXPECT_EQ(img.pixelColor(int(frame.left() + 1.5), int(frame.top() + 1.5)).alpha(), 0) << "in the rounding";
    // y = 7u lies between the window top and the frame top at 15u.
    EXPECT_EQ(img.pixelColor(menu.width() / 4, int(7 * u)).alpha(), 0) << "band above the frame";
    const QColor outline = img.pixelColor(int(frame.left()), inside.y());
    EXPECT_GT(outline.red(), 200) << text(outline);
    // The title's bold white letters in the box at the top left.
    int bright = 0;
    // Counts bright pixels in the title box from (19u, 23u) to (200u, 53u); more than 100 means
    // text was drawn there.
    for (int y = int(23 * u); y < int(53 * u); ++y)
        for (int x = int(19 * u); x < int(200 * u); ++x)
            bright += img.pixelColor(x, y).red() > 200;
    EXPECT_GT(bright, 100);
}

// Angles add up in wheelAccum until they reach one notch of 120. Three turns of 40 give one step.
// 100 + 100 gives one step, and the remaining 80 is dropped. 240 in one event still gives one
// step. 80 - 40 gives no step and leaves 40.
TEST_F(MenuWindowTest, WheelTurnsEveryFullNotchIntoOneStep)
{
    struct Case {
        const char* name;
        std::vector<int> angles;
        std::vector<int> steps;
        int left; // wheelAccum afterwards
    } const cases[] = {
        {"three small turns", {40, 40, 40}, {1}, 0}, {"excess is dropped", {100, 100}, {1}, 0},
        {"one notch down", {-120}, {-1}, 0},         {"two notches in one event give one step", {240}, {1}, 0},
        {"a turn back cancels", {80, -40}, {}, 40},
    };
    showOn(1080, {200, 200});
    for (const Case& c : cases) {
        std::vector<int> steps;
        // Each case starts from an empty accumulator so leftovers of the previous case do not
        // count.
        menu.wheelAccum = 0;
        menu.onWheel = [&](int step) { steps.push_back(step); };
        for (int angle : c.angles)
            viewdriver::wheel(menu, {100, 100}, angle);
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(menu.wheelAccum, c.left) << c.name;
    }
    menu.onWheel = nullptr;
    // Passes only if a full notch with no hook set does not crash.
    viewdriver::wheel(menu, {100, 100}, 120); // without a hook nothing happens
}

TEST_F(MenuWindowTest, GrowsAwayFromTheNearestScreenEdges)
{
    struct Case {
        const char* name;
        QPoint at;
        bool right, bottom;
        QSize content;
        QPoint after;
    } const cases[] = {
        {"right half grows left", {1500, 40}, true, false, {400, 200}, {1400, 40}},
        {"left half grows right", {100, 40}, false, false, {400, 200}, {100, 40}},
        {"bottom right grows up", {1500, 700}, true, true, {300, 300}, {1500, 600}},
        {"taller than the space above stops at the top", {1500, 700}, true, true, {300, 950}, {1500, 0}},
    };
    for (const Case& c : cases) {
        // Every case starts from 300×200 content, since the previous case's resize changed it.
        menu.content = {300, 200};
        showOn(1080, c.at);
        EXPECT_TRUE(menu.anchored) << c.name;
        EXPECT_EQ(menu.anchorRight, c.right) << c.name;
        EXPECT_EQ(menu.anchorBottom, c.bottom) << c.name;
        // A right anchor records the window's right edge and a bottom anchor its bottom edge, so
        // growth moves the opposite edge. E.g. at x 1500, widening the content by 100 moves pos to
        // 1400.
        EXPECT_EQ(menu.anchorX, c.right ? c.at.x() + menu.width() : c.at.x()) << c.name;
        EXPECT_EQ(menu.anchorY, c.bottom ? c.at.y() + menu.height() : c.at.y()) << c.name;
        resizeContent(c.content);
        EXPECT_EQ(menu.size(), menu.sizeHint()) << c.name << ": the window follows its content";
        // Equal minimum and maximum make the window a fixed size that follows only its content.
        EXPECT_EQ(menu.minimumSize(), menu.maximumSize()) << c.name;
        // The last case cannot grow up by 750 from y 700, so it stops at the screen top, y 0.
        EXPECT_EQ(menu.pos(), c.after) << c.name;
    }
}

TEST_F(MenuWindowTest, GripDragMovesAndFreesTheAnchorUntilTheNextRebuild)
{
    showOn(1080, {1500, 40});
    const QPoint grip = menu.gripRect().center();
    // A press on the grip starts the drag and drops the anchor at once.
    QTest::mousePress(&menu, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(menu.dragging);
    EXPECT_FALSE(menu.anchored);
    QTest::mouseMove(&menu, grip + QPoint(-1300, 60));
    // The window moves by the pointer's offset: (1500, 40) + (-1300, 60) = (200, 100).
    EXPECT_EQ(menu.pos(), QPoint(200, 100));
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, grip + QPoint(-1300, 60));
    EXPECT_FALSE(menu.dragging);
    QTest::mouseMove(&menu, grip + QPoint(40, 40));
    EXPECT_EQ(menu.pos(), QPoint(200, 100)) << "no move after the release";

    // Not anchored: the top-left corner stays while the content grows.
    resizeContent({400, 200});
    // Without an anchor the top-left corner stays put as the content grows.
    EXPECT_EQ(menu.pos(), QPoint(200, 100));

    // The next rebuild anchors at the nearest corner, here the top left.
    menu.rebuild();
    EXPECT_TRUE(menu.anchored);
    EXPECT_FALSE(menu.anchorRight);
    EXPECT_FALSE(menu.anchorBottom);
    EXPECT_EQ(QPoint(menu.anchorX, menu.anchorY), QPoint(200, 100));
    EXPECT_TRUE(menu.isVisible());

    // A press on the frame outside the grip moves nothing.
    const QPoint frame(20, menu.height() / 2);
    // A press on the frame outside the grip starts no drag and keeps the anchor.
    QTest::mousePress(&menu, Qt::LeftButton, {}, frame);
    EXPECT_FALSE(menu.dragging);
    QTest::mouseMove(&menu, frame + QPoint(50, 50));
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, frame + QPoint(50, 50));
    EXPECT_EQ(menu.pos(), QPoint(200, 100));
    EXPECT_TRUE(menu.anchored);
}

TEST_F(MenuWindowTest, ADragWhoseReleaseWasLostEndsAtTheNextMoveOrPress)
{
    showOn(1080, {1500, 40});
    const QPoint grip = menu.gripRect().center();

    QTest::mousePress(&menu, Qt::LeftButton, {}, grip);
    // A move arriving with no button held ends the drag instead of moving the window.
    viewdriver::moveWithoutButtons(menu, grip + QPoint(-300, 0));
    EXPECT_FALSE(menu.dragging);
    EXPECT_EQ(menu.pos(), QPoint(1500, 40)) << "the menu never follows a pointer with no button held";

    QTest::mousePress(&menu, Qt::LeftButton, {}, grip);
    ASSERT_TRUE(menu.dragging);
    // A second press while still dragging, off the grip, also ends the drag.
    QTest::mousePress(&menu, Qt::LeftButton, {}, QPoint(20, menu.height() / 2));
    EXPECT_FALSE(menu.dragging) << "a press off the grip ends the lost drag";
    // The release leaves the test mouse state clean for later tests.
    QTest::mouseRelease(&menu, Qt::LeftButton);
}

TEST_F(MenuWindowTest, RebuildRenewsEveryWidgetAndKeepsTheSeparatorState)
{
    showOn(1080, {1500, 40});
    std::vector<bool> told;
    menu.onSeparators = [&](bool on) { told.push_back(on); };
    QTest::mouseClick(menu.separatorButton, Qt::LeftButton);
    EXPECT_TRUE(menu.separators);
    EXPECT_EQ(told, std::vector<bool>{true});

    const QPointer<orvik::IconButton> oldClose = menu.closeButton;
    const QPointer<QWidget> oldBlock = menu.block;
    const QRect before = menu.geometry();
    // Rebuild deletes the old widgets immediately, which the QPointers show by turning null.
    // builds counts the showOn build and this one.
    menu.rebuild();
    EXPECT_FALSE(oldClose) << "deleted at once";
    EXPECT_FALSE(oldBlock);
    EXPECT_EQ(menu.builds, 2);
    EXPECT_EQ(menu.geometry(), before);
    // The separator state survives the rebuild without calling onSeparators again.
    EXPECT_TRUE(menu.separatorButton->isChecked());
    EXPECT_EQ(told.size(), 1u) << "the restored state is not a user's toggle";
    // Only the chrome buttons are direct IconButton children; the content's buttons live inside
    // the block.
    EXPECT_EQ(menu.findChildren<orvik::IconButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 5);

    menu.withBack = true;
    menu.rebuild();
    ASSERT_TRUE(menu.backButton);
    EXPECT_TRUE(menu.separatorButton->isHidden());
    EXPECT_EQ(menu.backButton->toolTip(), orvik::L("Back to the main menu"));
    // The back button replaces the separator at the bottom left. Its centre lies at 21 units plus
    // half the close button's width.
    EXPECT_EQ(menu.backButton->x() + menu.backButton->width() / 2, int(21 * menu.unit) + menu.closeButton->width() / 2);
    QTest::mouseClick(menu.backButton, Qt::LeftButton);
    EXPECT_EQ(menu.backs, 1);
}

TEST_F(MenuWindowTest, ChromeButtonsCallTheirHooks)
{
    showOn(1080, {1500, 40});
    int settings = 0, minimize = 0;
    menu.onSettings = [&] { ++settings; };
    menu.onMinimize = [&] { ++minimize; };
    QTest::mouseClick(menu.settingsButton, Qt::LeftButton);
    QTest::mouseClick(menu.minimizeButton, Qt::LeftButton);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(minimize, 1);
    menu.onSettings = nullptr;
    menu.onMinimize = nullptr;
    QTest::mouseClick(menu.settingsButton, Qt::LeftButton); // unset hooks do nothing
    QTest::mouseClick(menu.minimizeButton, Qt::LeftButton);
}

TEST_F(MenuWindowTest, SepIsAThinNamedRule)
{
    for (double x : {0.5, 1.0, 2.0}) {
        QWidget* line = menu.sep(x);
        EXPECT_EQ(line->objectName(), "sep");
        EXPECT_EQ(line->height(), std::max(int(x), 1)) << x;
        EXPECT_TRUE(qobject_cast<QFrame*>(line));
    }
}

TEST_F(MenuWindowTest, ARefusedCloseKeepsTheWindowAndTheApplication)
{
    showOn(1080, {1500, 40});
    menu.allowClose = false;
    bool quit = false;
    // The lambda is bound to the menu, so the connection ends with the window.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &menu, [&] { quit = true; });
    QTest::mouseClick(menu.closeButton, Qt::LeftButton);
    EXPECT_FALSE(menu.close()) << "Alt+F4";
    // Lets any queued quit run before checking that none happened.
    QCoreApplication::processEvents();
    // Both the button and the close() call ask through the same check, so two asks are counted.
    EXPECT_EQ(menu.closeAsks, 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(quit);
}

TEST_F(MenuWindowTest, AnAgreedCloseQuitsTheApplication)
{
    struct Case {
        const char* name;
        std::function<void(TestMenu&)> close;
    } const cases[] = {
        {"close button", [](TestMenu& m) { QTest::mouseClick(m.closeButton, Qt::LeftButton); }},
        {"close event", [](TestMenu& m) { m.close(); }},
    };
    showOn(1080, {1500, 40});
    for (const Case& c : cases) {
        // Shown again because the previous case's agreed close hid the window.
        menu.show();
        // The close is queued so it runs inside the event loop exec starts; an agreed close must
        // end that loop with code 0.
        QTimer::singleShot(0, &menu, [&] { c.close(menu); });
        QTimer fallback;
        fallback.setSingleShot(true);
        // If no quit arrives within 10 s, the loop exits with 3, so the case fails instead of
        // hanging.
        QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        fallback.start(10000);
        EXPECT_EQ(QApplication::exec(), 0) << c.name;
    }
    EXPECT_GE(menu.closeAsks, 2);
}

} // namespace
