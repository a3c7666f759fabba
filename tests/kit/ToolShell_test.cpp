/*
 * Drives the tool shell that, after wire(), ties a full-screen view, a menu and the settings panel
 * together: it places all three on a chosen monitor, rebuilds menu and panel in that screen's
 * unit, puts the panel beside the menu, forwards menu buttons, and moves the menu off the picture.
 * The onViewChanged and onSettingsChanged hooks are logged in calls, to check that each monitor or
 * size change reports once, as view then settings. The cases rely on two test screens, HD at the
 * origin and UHD to its right, and on wheel steps of the menu size taking effect only on a later
 * event-loop turn.
 */
#include "kit/FullView.h"
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "kit/ToolShell.h"
#include "support/Screens.h"
#include "support/TestMenu.h"
#include "support/ViewDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testmenu::TestMenu;

class ToolShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvik::g_level = 1;
        shell.wire();
        shell.onViewChanged = [this] { calls << "view"; };
        shell.onSettingsChanged = [this] { calls << "settings"; };
    }
    void TearDown() override
    {
        orvik::g_level = 1;
        orvik::g_lang = 0;
    }

    // Runs what the windows left for the next turn of the event loop.
    static void nextTurn() { QCoreApplication::processEvents(); }

    void openPanel()
    {
        // The gear toggles the panel, so this assumes the panel was closed before.
        QTest::mouseClick(menu.settingsButton, Qt::LeftButton);
        ASSERT_TRUE(panel.isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    orvik::FullView view;
    TestMenu menu;
    orvik::SettingsPanel panel;
    // Declared after the three windows it takes, so they are built before it and destroyed after
    // it.
    orvik::ToolShell shell{&view, &menu, &panel};
    QStringList calls;
};

TEST_F(ToolShellTest, PlaceOnScreenFillsTheMonitorAndPutsTheMenuTopRight)
{
    struct Case {
        int asked, used;
        QRect screen;
        double unit;
    } const cases[] = {
        {1, 1, {1920, 0, 3840, 2160}, 1.5},
        {5, 0, {0, 0, 1920, 1080}, 0.75},
        {-1, 0, {0, 0, 1920, 1080}, 0.75},
        {1, 1, {1920, 0, 3840, 2160}, 1.5}, // back again, after the windows were shown elsewhere
    };
    for (const Case& c : cases) {
        const std::string name = "monitor " + std::to_string(c.asked);
        // Out-of-range monitors, 5 and -1, fall back to the first screen. The menu margin is
        // int(40 units): 30 px on HD at 0.75, 60 px on UHD at 1.5.
        shell.placeOnScreen(c.asked);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        EXPECT_EQ(shell.monitor, c.used) << name;
        EXPECT_EQ(view.geometry(), c.screen) << name;
        EXPECT_TRUE(view.isFullScreen()) << name;
        EXPECT_EQ(view.screen()->geometry(), c.screen) << name;
        EXPECT_EQ(menu.screen()->geometry(), c.screen) << name;
        EXPECT_EQ(menu.unit, c.unit) << name << ": built in the unit of its new screen";
        const int margin = int(40 * c.unit);
        EXPECT_EQ(menu.pos(), QPoint(c.screen.right() - menu.width() - margin, c.screen.top() + margin)) << name;
        EXPECT_EQ(menu.closeButton->width(), int(26 * c.unit)) << name;
        EXPECT_TRUE(menu.anchored && menu.anchorRight && !menu.anchorBottom) << name;
        EXPECT_TRUE(menu.isVisible()) << name;
        EXPECT_EQ(panel.scale, c.unit) << name;
        EXPECT_FALSE(panel.isVisible()) << name;
    }
    EXPECT_EQ(calls, QStringList()) << "placing calls no hook";
}

// Windows shown once and moved while hidden keep reporting their old screen unless they are given the new one.
TEST_F(ToolShellTest, HiddenWindowsTakeTheUnitOfTheMonitorTheyGoTo)
{
    shell.placeOnScreen(0);
    openPanel();
    menu.hide();
    panel.hide();
    view.hide();
    // Placed while all three windows are hidden; the unit must still come from the target screen,
    // 1.5 on UHD, giving a 39 px close button.
    shell.placeOnScreen(1);
    EXPECT_EQ(menu.unit, 1.5);
    EXPECT_EQ(menu.closeButton->width(), 39);
    EXPECT_EQ(panel.scale, 1.5);
    EXPECT_EQ(view.geometry(), QRect(1920, 0, 3840, 2160));
    shell.placeSettings();
    EXPECT_EQ(panel.screen(), menu.screen());
    // The gap beside the menu is int(10 units), 15 px at 1.5.
    EXPECT_EQ(panel.x(), menu.x() - panel.width() - 15);
}

TEST_F(ToolShellTest, TheSecondMonitorOnTheUhdScreenHasA39PixelCloseButton)
{
    shell.placeOnScreen(1);
    EXPECT_EQ(view.geometry(), QRect(1920, 0, 3840, 2160));
    EXPECT_EQ(menu.closeButton->size(), QSize(39, 39));
    // screen.right() is 1920 + 3840 - 1; the menu's x is that minus width and the 60 px margin,
    // and geometry().right() is x + width - 1, hence the last -1.
    EXPECT_EQ(menu.geometry().right(), 1920 + 3840 - 1 - 60 - 1) << "60 px inside the screen's last column";
    EXPECT_EQ(menu.y(), 60);
}

TEST_F(ToolShellTest, ChoosingAMonitorInThePanelMovesEverythingWithOneHookPair)
{
    shell.placeOnScreen(0);
    openPanel();
    EXPECT_EQ(panel.monitorBox->currentIndex(), 0);
    EXPECT_EQ(panel.levelBox->currentIndex(), 1);
    EXPECT_EQ(calls, QStringList()) << "opening the panel changes nothing";

    // Down in the monitor box picks the UHD screen; the shell moves everything and reports once
    // per hook, view before settings.
    QTest::keyClick(panel.monitorBox, Qt::Key_Down);
    EXPECT_EQ(calls, QStringList({"view", "settings"}));
    EXPECT_EQ(shell.monitor, 1);
    const QRect uhd(1920, 0, 3840, 2160);
    EXPECT_EQ(view.geometry(), uhd);
    EXPECT_TRUE(uhd.contains(menu.geometry()));
    EXPECT_EQ(menu.unit, 1.5);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.screen()->geometry(), uhd);
    EXPECT_EQ(panel.scale, 1.5);
    // Left of the menu, bottoms level.
    EXPECT_EQ(panel.x(), menu.x() - panel.width() - 15);
    EXPECT_EQ(panel.geometry().bottom() + 1, menu.geometry().bottom());
}

TEST_F(ToolShellTest, GearOpensAndClosesThePanelAndMinimizeHidesIt)
{
    shell.placeOnScreen(0);
    orvik::g_level = 2;
    // Set directly, without moving anything; opening the panel copies monitor and level into its
    // boxes.
    shell.monitor = 1; // what the panel is to show when it opens
    openPanel();
    EXPECT_EQ(panel.monitorBox->currentIndex(), 1);
    EXPECT_EQ(panel.levelBox->currentIndex(), 2);
    QTest::mouseClick(menu.settingsButton, Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());

    openPanel();
    // Minimize hides the panel and minimizes the view, and fires no hook.
    QTest::mouseClick(menu.minimizeButton, Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(view.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(calls, QStringList());
}

TEST_F(ToolShellTest, SeparatorToggleReachesTheView)
{
    shell.placeOnScreen(0);
    QTest::mouseClick(menu.separatorButton, Qt::LeftButton);
    EXPECT_TRUE(view.separators);
    QTest::mouseClick(menu.separatorButton, Qt::LeftButton);
    EXPECT_FALSE(view.separators);
}

TEST_F(ToolShellTest, WheelStepsTheMenuSizeOnTheNextTurnAndKeepsTheAnchoredCorner)
{
    orvik::g_level = 0;
    shell.placeOnScreen(0);
    const int right = menu.geometry().right();
    const int top = menu.y();
    const QPoint inside(menu.width() / 2, menu.height() / 2);

    // Two 120 notches are queued; on the next turn the level steps 0 to 1 to 2, one hook pair per
    // step, and Large on HD is unit 1.0.
    viewdriver::wheel(menu, inside, 120);
    viewdriver::wheel(menu, inside, 120);
    EXPECT_EQ(orvik::g_level, 0) << "deferred";
    nextTurn();
    EXPECT_EQ(orvik::g_level, 2);
    EXPECT_EQ(calls, QStringList({"view", "settings", "view", "settings"}));
    EXPECT_EQ(menu.unit, 1.0);
    EXPECT_EQ(menu.geometry().right(), right) << "the top-right corner stays";
    EXPECT_EQ(menu.y(), top);
    EXPECT_EQ(panel.levelBox->currentIndex(), 2);
    EXPECT_EQ(panel.scale, 1.0);

    calls.clear();
    viewdriver::wheel(menu, inside, 120);
    nextTurn();
    EXPECT_EQ(orvik::g_level, 2);
    EXPECT_EQ(calls, QStringList()) << "nothing beyond Large";

    // Three -40 deltas add up to one -120 notch, so the level drops one step, 2 to 1, with a
    // single hook pair.
    for (int i = 0; i < 3; ++i)
        viewdriver::wheel(menu, inside, -40);
    nextTurn();
    EXPECT_EQ(orvik::g_level, 1);
    EXPECT_EQ(calls, QStringList({"view", "settings"}));
}

TEST_F(ToolShellTest, SetLevelAndTheLevelBoxChangeTheSizeOnce)
{
    shell.placeOnScreen(0);
    // Level 1 is already current, so it reports nothing; 7 clamps to Large and reports one pair.
    shell.setLevel(1);
    shell.setLevel(7); // clamped to Large
    EXPECT_EQ(orvik::g_level, 2);
    EXPECT_EQ(calls, QStringList({"view", "settings"}));

    openPanel();
    calls.clear();
    // Up moves the level box from Large to Medium, unit 0.75 on HD, and the panel is placed again
    // beside the rebuilt menu.
    QTest::keyClick(panel.levelBox, Qt::Key_Up);
    EXPECT_EQ(orvik::g_level, 1);
    EXPECT_EQ(calls, QStringList({"view", "settings"}));
    EXPECT_EQ(menu.unit, 0.75);
    EXPECT_EQ(panel.scale, 0.75);
    EXPECT_EQ(panel.geometry().bottom() + 1, menu.geometry().bottom()) << "placed beside the rebuilt menu";
}

TEST_F(ToolShellTest, PanelGoesRightOfAMenuAtTheLeftEdgeAndStaysInsideTheView)
{
    shell.placeOnScreen(0);
    const double u = 0.75;
    struct Case {
        const char* name;
        int contentWidth;
        bool pushedIn; // no room on either side
    } const cases[] = {{"room on the right", 300, false}, {"no room at all", 1650, true}};
    for (const Case& c : cases) {
        menu.content = {c.contentWidth, 400};
        menu.rebuild();
        menu.placeAt({0, 100});
        openPanel();
        // With the menu at the left edge the panel goes to its right, int(10 x 0.75) = 7 px away;
        // when the 1650-wide content leaves no room on either side, the panel is pushed against
        // the view's last column, 1919.
        const int expected = c.pushedIn ? 1919 - panel.width() : menu.geometry().right() + int(10 * u);
        EXPECT_EQ(panel.x(), expected) << c.name;
        EXPECT_EQ(panel.geometry().bottom() + 1, menu.geometry().bottom()) << c.name;
        QTest::mouseClick(menu.settingsButton, Qt::LeftButton);
    }
}

TEST_F(ToolShellTest, DodgeMovesTheMenuIntoTheSideBarOfA4To3Picture)
{
    menu.content = {200, 200}; // 226 px wide: fits the 240-px bar beside the picture
    shell.placeOnScreen(0);
    view.setTiles({{viewdriver::testPicture(400, 300), 1}});
    // A 400 x 300 picture scaled to the 1080-line view is 1440 wide and centred, leaving 240-px
    // bars on both sides.
    ASSERT_EQ(view.imageRects(), QList<QRect>{QRect(240, 0, 1440, 1080)});
    ASSERT_TRUE(menu.geometry().intersects(QRect(240, 0, 1440, 1080)));

    shell.dodge();
    // The grid steps int(20 x 0.75) = 15 px from the view's corner; 1680 is the first free column.
    EXPECT_EQ(menu.pos(), QPoint(1680, 30));
    EXPECT_TRUE(menu.anchored && menu.anchorRight);

    const QPoint kept = menu.pos();
    shell.dodge(); // already free: nothing to do
    EXPECT_EQ(menu.pos(), kept);

    view.setTiles({{viewdriver::testPicture(192, 108), 2}});
    menu.placeAt({1500, 30});
    shell.dodge();
    EXPECT_EQ(menu.pos(), QPoint(1500, 30)) << "no free place when the picture covers the view";
}

// The menu with the panel beside it on each monitor in each language, for looking at.
TEST_F(ToolShellTest, Screenshots)
{
    // Same order as the panel's language box, so lang indexes both.
    const char* const langs[] = {"de", "en", "fr"};
    for (int monitor : {0, 1})
        for (int lang = 0; lang < 3; ++lang) {
            orvik::g_lang = lang;
            panel.relocalize();
            shell.placeOnScreen(monitor);
            if (!panel.isVisible())
                openPanel();
            panel.setMonitor(monitor);
            panel.setLanguage(lang);
            panel.setMoveOption(monitor == 1, true); // the longest row, on one monitor
            shell.placeSettings();
            // Panel and menu are separate windows, so each is grabbed and painted onto one image,
            // on a flat background 20 px beyond their union.
            const QRect area = menu.geometry().united(panel.geometry()).adjusted(-20, -20, 20, 20);
            QImage shot(area.size(), QImage::Format_ARGB32);
            shot.fill(QColor(90, 110, 130));
            QPainter p(&shot);
            p.drawPixmap(panel.pos() - area.topLeft(), panel.grab());
            p.drawPixmap(menu.pos() - area.topLeft(), menu.grab());
            p.end();
            // The monitor number in the file name counts from 1.
            const QString path =
                QStringLiteral(TINTREL_BINARY_DIR "/shell-monitor%1-%2.png").arg(monitor + 1).arg(langs[lang]);
            EXPECT_TRUE(shot.save(path)) << path.toStdString();
        }
}

} // namespace
