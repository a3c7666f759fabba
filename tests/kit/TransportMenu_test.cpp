/*
 * Tests the transport menu through a Player subclass that supplies ten seconds of material at 25
 * frames per second and counts every onChanged call. Each fixture test sets g_level and g_lang to
 * 1 and shows a rebuilt player. It then drives the row buttons, seek bar, time label, play clock
 * and key handler through direct calls, simulated mouse, wheel and key events, and screenshots.
 * Between them, the tests pin down frame rounding, clamping, ignored non-numeric targets, the stop
 * at the end, the disabled state without material and the null widget pointers after a rebuild
 * without the row.
 */
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/MenuWindow.h"
#include "kit/Style.h"
#include "kit/Widgets.h"
#include "support/Pixels.h"
#include "support/ViewDriver.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Ten seconds of material at 25 frames per second, with a counter of changes.
class Player : public orvik::TransportMenu {
public:
    // Returned by duration(); the empty-material test sets it to 0 before rebuilding.
    double length = 10;
    // When false, build adds no transport row, so a rebuild leaves playButton, timeline and
    // timeLabel null.
    bool withRow = true;
    // Tests reset this before an action and then expect an exact count of onChanged calls.
    int changes = 0;
    // The screen's scale factor from build; tests multiply design sizes by it, such as 26 * unit
    // for a button side.
    double unit = 1;

    Player()
    {
        // Hooked in the constructor, so every position change in every test reaches the counter.
        onChanged = [this] { ++changes; };
        // The selector matches the label named "time", which the first test checks is the
        // transport's time label.
        setStyleSheet(QStringLiteral("QLabel#time{color:white;}")); // the subclass colours its content
    }

    double duration() const override { return length; }
    // At 25 fps one frame is 0.04 s, so one step forward from 1.0 gives 1.04.
    double fps() const override { return 25; }
    QString title() const override { return QStringLiteral("Playback"); }

    void build() override
    {
        unit = orvik::U(screen());
        QVBoxLayout* layout = buildChrome(unit);
        if (withRow)
            layout->addLayout(buildTransportRow(unit, 300, length > 0));
        updateTransport(); // before the size is fixed, so that the time fits
        finishBuild();
    }

    // The row's buttons, left to right.
    QList<orvik::IconButton*> rowButtons() const
    {
        QList<orvik::IconButton*> list;
        // Only direct children in Plain style count, and sorting by x gives the on-screen order
        // whatever order they were created in.
        for (orvik::IconButton* b : findChildren<orvik::IconButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->buttonStyle == orvik::IconButton::Style::Plain)
                list << b;
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return list;
    }
};

class TransportTest : public ::testing::Test {
protected:
    // TearDown resets only g_lang, so g_level stays 1 after each test.
    void SetUp() override
    {
        orvik::g_level = 1;
        orvik::g_lang = 1;
        show(player);
    }
    void TearDown() override { orvik::g_lang = 0; }

    // ASSERT inside this void helper ends only the helper; the calling test carries on.
    static void show(Player& p)
    {
        p.move(200, 200);
        p.rebuild();
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    }

    // The widget x of a time on the seek bar.
    int xOf(double seconds) const
    {
        // Maps seconds to a widget x, leaving 0.3 * height free at each end. With width 300 and
        // height 22 the margin is 6.6 and the usable width is 286.8, so 5 s gives 6.6 + 143.4 +
        // 0.5, which truncates to 150.
        const orvik::Timeline& bar = *player.timeline;
        const double h = bar.height();
        return int(0.3 * h + (bar.width() - 0.6 * h) * seconds / player.duration() + 0.5);
    }

    Player player;
};

TEST_F(TransportTest, RowHasTheButtonsTheBarAndTheTime)
{
    const double u = player.unit;
    const QList<orvik::IconButton*> buttons = player.rowButtons();
    ASSERT_EQ(buttons.size(), 4);
    const struct {
        orvik::Icon icon;
        const char* tip;
    } expected[] = {{orvik::Icon::ToStart, "To the start"},
                    {orvik::Icon::StepBack, "1 frame back (Left arrow)"},
                    {orvik::Icon::Play, "Play (Space)"},
                    {orvik::Icon::StepForward, "1 frame forward (Right arrow)"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buttons[i]->iconKind, expected[i].icon) << i;
        EXPECT_EQ(buttons[i]->toolTip(), orvik::L(expected[i].tip)) << i;
        EXPECT_EQ(buttons[i]->size(), QSize(int(26 * u), int(26 * u))) << i;
        EXPECT_TRUE(buttons[i]->isEnabled()) << i;
    }
    // The third button from the left is the play button.
    EXPECT_EQ(buttons[2], player.playButton);
    EXPECT_EQ(player.timeline->size(), QSize(int(u * 300), int(22 * u)));
    EXPECT_EQ(player.timeline->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(player.timeLabel->objectName(), "time");
    EXPECT_EQ(player.timeLabel->text(), orvik::fmtTime(0) + " / " + orvik::fmtTime(10));
    // The bar receives the player's duration of 10.
    EXPECT_EQ(player.timeline->duration, 10);
}

TEST_F(TransportTest, FrameStepsRoundToTheNearestFrameAndStopPlaying)
{
    // Steps snap to whole frames and clamp to [0, 10]. 0.02 s is half a frame, rounds up to frame
    // 1 and steps to 0.08. 5.0 is frame 125, and three frames back gives 4.88. Each case stops
    // playback and fires onChanged once, even the clamped 0.0 step back that leaves the position
    // unchanged.
    struct Case {
        double from;
        int frames;
        double to;
    } const cases[] = {
        {1.0, 1, 1.04},  {0.0, -1, 0.0}, {9.99, 1, 10.0}, {0.02, 1, 0.08}, // 0.5 frames round away from zero
        {5.0, -3, 4.88},
    };
    for (const Case& c : cases) {
        player.position = c.from;
        player.playing = true;
        player.changes = 0;
        player.step(c.frames);
        EXPECT_NEAR(player.position, c.to, 1e-12) << c.from << " " << c.frames;
        EXPECT_FALSE(player.playing) << c.from;
        EXPECT_EQ(player.changes, 1) << c.from;
    }
    // The buttons do the same.
    player.position = 1.0;
    // buttons[3] steps forward and buttons[1] steps back, so 1.0 + 0.04 - 0.08 gives 0.96, and the
    // time label follows.
    const QList<orvik::IconButton*> buttons = player.rowButtons();
    QTest::mouseClick(buttons[3], Qt::LeftButton);
    EXPECT_NEAR(player.position, 1.04, 1e-12);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_NEAR(player.position, 0.96, 1e-12);
    EXPECT_EQ(player.timeLabel->text(), orvik::fmtTime(0.96) + " / " + orvik::fmtTime(10));
}

TEST_F(TransportTest, PlayRunsTheClockAndStopsAtTheEnd)
{
    int ticks = 0;
    player.startPlayClock([&] { ++ticks; });
    // With the timer stopped, each tick(ms) call stands in for one timer shot with that many
    // elapsed milliseconds.
    player.playClock->stop(); // the test drives the ticks
    EXPECT_EQ(player.playClock->interval(), 15);

    // While stopped, ticks neither move the position nor call the callback.
    player.tick(40);
    EXPECT_EQ(player.position, 0) << "not playing: nothing moves";
    EXPECT_EQ(ticks, 0);

    QTest::mouseClick(player.playButton, Qt::LeftButton);
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.playButton->iconKind, orvik::Icon::Pause);
    EXPECT_EQ(player.playButton->toolTip(), orvik::L("Pause (Space)"));
    EXPECT_EQ(player.changes, 0) << "play alone is no change of position";
    // 1000 ms plus 40 ms moves from 0 to 1.04, and the callback runs once per tick.
    player.tick(1000);
    player.tick(40);
    EXPECT_NEAR(player.position, 1.04, 1e-12);
    EXPECT_EQ(ticks, 2);

    // 9.99 + 0.015 passes the end, so the position clamps to 10, playback stops and the button
    // shows Play again.
    player.position = 9.99;
    player.tick(15);
    EXPECT_EQ(player.position, 10);
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(ticks, 3) << "the tick that ends playback still tells";
    EXPECT_EQ(player.playButton->iconKind, orvik::Icon::Play);
    EXPECT_EQ(player.playButton->toolTip(), orvik::L("Play (Space)"));

    // Starting playback at the end resets the position to 0 first.
    player.togglePlay();
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(player.position, 0) << "play at the end starts over";
    player.togglePlay();
    EXPECT_FALSE(player.playing);
}

TEST_F(TransportTest, SeekKeepsPlayingAndIgnoresTargetsThatAreNotNumbers)
{
    // Targets clamp to [0, 10]. NaN and infinity are dropped, not clamped, so infinity leaves the
    // 0 from the case before. Only the first three cases count as changes, and seek never stops
    // playback.
    struct Case {
        double target, position;
    } const cases[] = {{3.5, 3.5},
                       {20, 10},
                       {-2, 0},
                       {std::numeric_limits<double>::quiet_NaN(), 0},
                       {std::numeric_limits<double>::infinity(), 0}};
    player.playing = true;
    for (const Case& c : cases) {
        player.seek(c.target);
        EXPECT_EQ(player.position, c.position) << c.target;
        EXPECT_TRUE(player.playing) << c.target;
    }
    EXPECT_EQ(player.changes, 3);
}

TEST_F(TransportTest, SeekBarClicksAndDragsSeekAndTheWheelStepsFrames)
{
    orvik::Timeline& bar = *player.timeline;
    player.playing = true;
    // Unlike seek(), a press on the bar stops playback.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(xOf(5), bar.height() / 2));
    EXPECT_NEAR(player.position, 5, 0.05);
    EXPECT_FALSE(player.playing) << "a seek from the bar stops playback";
    QTest::mouseMove(&bar, QPoint(xOf(7.5), bar.height() / 2));
    EXPECT_NEAR(player.position, 7.5, 0.05);
    // A drag past the right edge clamps to the end.
    QTest::mouseMove(&bar, QPoint(bar.width() + 50, 0));
    EXPECT_EQ(player.position, 10) << "past the end";
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() + 50, 0));
    // After the release, moves no longer seek, and the bar's own position matches the player's.
    QTest::mouseMove(&bar, QPoint(xOf(2), bar.height() / 2));
    EXPECT_EQ(player.position, 10) << "no seek without the button";
    EXPECT_EQ(bar.position, 10);

    player.position = 0;
    // Wheel deltas build up in wheelAccum, and each 120 steps one frame. 360 gives three frames
    // (0.12). 100 stays pending. -300 brings the total to -200, which steps one frame back to 0.08
    // and keeps -80.
    viewdriver::wheel(bar, {10, 5}, 360);
    EXPECT_NEAR(player.position, 0.12, 1e-12) << "three frames in one event";
    viewdriver::wheel(bar, {10, 5}, 100);
    EXPECT_EQ(bar.wheelAccum, 100);
    viewdriver::wheel(bar, {10, 5}, -300);
    EXPECT_NEAR(player.position, 0.08, 1e-12);
    EXPECT_EQ(bar.wheelAccum, -80) << "the remainder is kept";

    const double before = player.position;
    // onSeek with NaN leaves the position unchanged.
    bar.onSeek(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(player.position, before) << "a seek target that is no number";
}

TEST_F(TransportTest, SeekBarShowsPlayedPartTicksAndKnob)
{
    orvik::Timeline& bar = *player.timeline;
    const double h = bar.height();
    // The expected groove colour: white at alpha 45 composited over black at alpha 150.
    const QColor groove = pixels::over(QColor(255, 255, 255, 45), QColor(0, 0, 0, 150));

    player.position = 2.5;
    player.updateTransport();
    // Sample points: before the knob (played), after it (groove) and on it (lilac knob), all at
    // mid height.
    const QPoint behind(xOf(1.0), int(0.5 * h));
    const QPoint ahead(xOf(5.0), int(0.5 * h));
    const QPoint knob(xOf(2.5), int(0.5 * h));
    QImage img = pixels::shot(player).copy(bar.geometry());
    EXPECT_GT(img.pixelColor(behind).blue(), 150) << "played part: " << pixels::text(img.pixelColor(behind));
    EXPECT_LT(img.pixelColor(ahead).red(), 120) << "groove: " << pixels::text(img.pixelColor(ahead));
    EXPECT_TRUE(pixels::near(img.pixelColor(knob), orvik::kLilac, 20)) << pixels::text(img.pixelColor(knob));
    EXPECT_LT(std::abs(img.pixelColor(ahead).red() - groove.red()), 30);

    // With a tick every 2.5 s there is a mark at 7.5 s, drawn at 0.3 * height and redder than the
    // pixel 4 px to its right.
    bar.tickStep = 2.5;
    bar.update();
    img = pixels::shot(player).copy(bar.geometry());
    const QPoint tick(xOf(7.5), int(0.3 * h));
    EXPECT_GT(img.pixelColor(tick).red(), img.pixelColor(tick + QPoint(4, 0)).red() + 20) << "a tick mark";
}

TEST_F(TransportTest, KeysStepAndPlayInTheMenuAndTheViewOnly)
{
    QWidget view;
    QLineEdit field(&view);
    view.resize(300, 200);
    view.show();
    QWidget other;
    other.show();
    // TransportKeys takes keys from the player window and the given view, but not from other
    // windows.
    new orvik::TransportKeys(&view, &player);

    player.position = 1;
    QTest::keyClick(&player, Qt::Key_Right);
    EXPECT_NEAR(player.position, 1.04, 1e-12);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_NEAR(player.position, 0.96, 1e-12);
    QTest::keyClick(&player, Qt::Key_Space);
    EXPECT_TRUE(player.playing);
    QTest::keyClick(&other, Qt::Key_Space);
    EXPECT_TRUE(player.playing) << "another window's keys do not count";
    QTest::keyClick(&player, Qt::Key_Space);
    EXPECT_FALSE(player.playing);

    // Once a line edit in the view has focus, Space types a blank and does not toggle playback.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    field.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &field);
    QTest::keyClick(&field, Qt::Key_Space);
    EXPECT_EQ(field.text(), " ") << "a blank typed";
    EXPECT_FALSE(player.playing);
}

TEST(TransportEmpty, WithoutMaterialOnlyToStartActs)
{
    // This test has no fixture, so it sets g_level itself and leaves g_lang as it is.
    orvik::g_level = 1;
    Player player;
    player.length = 0;
    player.move(200, 200);
    player.rebuild();
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    // No view here, so only the player's own keys are wired.
    new orvik::TransportKeys(nullptr, &player);

    const QList<orvik::IconButton*> buttons = player.rowButtons();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(buttons[i]->isEnabled()) << i;
    EXPECT_FALSE(player.timeline->isEnabled());

    // Without material, toggling, stepping, keys, wheel steps and bar seeks all leave the
    // position, the playing flag and the counter untouched.
    player.position = 0.5;
    player.togglePlay();
    player.step(1);
    QTest::keyClick(&player, Qt::Key_Right);
    QTest::keyClick(&player, Qt::Key_Space);
    player.timeline->onStep(1);
    player.timeline->seekTo(100);
    EXPECT_EQ(player.position, 0.5);
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(player.changes, 0);

    // To-start still acts (its button is disabled with the rest; the action itself is what counts).
    buttons[0]->setEnabled(true);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(player.position, 0);
    EXPECT_EQ(player.changes, 1);

    // Only the groove, dimmer than an enabled bar's.
    const QImage img = pixels::shot(player).copy(player.timeline->geometry());
    // Every bar pixel stays below red 60, so no played part, knob or ticks are drawn.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            ASSERT_LT(img.pixelColor(x, y).red(), 60) << x << "," << y;
}

TEST_F(TransportTest, ARebuildWithoutTheRowLeavesNothingForTheClockToTouch)
{
    // Without the row, the widget pointers become null, yet togglePlay and tick still advance the
    // position by 500 ms.
    player.withRow = false;
    player.rebuild();
    EXPECT_FALSE(player.playButton);
    EXPECT_FALSE(player.timeline);
    EXPECT_FALSE(player.timeLabel);
    player.togglePlay();
    player.tick(500);
    EXPECT_NEAR(player.position, 0.5, 1e-12);
}

TEST_F(TransportTest, Screenshots)
{
    const char* const langs[] = {"de", "en", "fr"};
    player.position = 3.2;
    // Rebuild creates a new bar, so tickStep is set again after each rebuild inside the loop.
    player.timeline->tickStep = 1;
    for (int lang = 0; lang < 3; ++lang) {
        // Languages 0, 1 and 2 map to the names in langs, and each image is saved in the build
        // directory.
        orvik::g_lang = lang;
        player.rebuild();
        player.timeline->tickStep = 1;
        const QString path = QStringLiteral(TINTREL_BINARY_DIR "/transport-%1.png").arg(langs[lang]);
        EXPECT_TRUE(pixels::shot(player).save(path)) << path.toStdString();
    }
}

} // namespace
