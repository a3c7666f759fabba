/*
 * Checks LiveWindow, the full-screen window that shows live camera frames and captures from them.
 * It covers the window itself, the grey covers on the other screens, the keys and clicks that
 * capture or cancel, the time-outs that fail it, the averaged capture, the pointer's level box,
 * taking focus back from OBS, and screenshots. The fixture swaps the Stopwatch clock and the
 * foreground-program hook for test values and puts the saved ones back in TearDown, so time moves
 * only when a test adds to now. open() wires the window's hooks to counters and lists. feed()
 * pushes a frame through a FrameServer, waits until the source's receiver has counted it, and then
 * calls tick(). A window that ends deletes itself later, which gone() checks by flushing deferred
 * deletes.
 */
#include "app/WinFocus.h"
#include "app/live/GreyCover.h"
#include "app/live/LiveWindow.h"
#include "kit/Style.h"
#include "tests/app/support/FrameServer.h"
#include "tests/kit/support/Screens.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The default window rect, one full-HD screen.
const QRect kHd(0, 0, 1920, 1080);
constexpr int kW = 64, kH = 36;                     // the frames' size
constexpr std::uint8_t kWhiteY = 235, kGreyY = 126; // video-range luma of RGB 255 and 128

// Polls for up to 5 s, handling events between checks, and returns the last check so a success
// right at the deadline still counts.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return done();
}

// Only visible top-level GreyCover windows count, so closed or hidden ones do not.
QList<QWidget*> greyCovers()
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<GreyCover*>(w) && w->isVisible())
            found << w;
    return found;
}

class LiveWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language index 1; the screenshot test maps 0, 1 and 2 to de, en and fr.
        orvik::g_lang = 1;
        Stopwatch::s_clock = [this] { return now; };
        tintrel::g_foregroundExe = [this] { return foreground; };
    }
    void TearDown() override
    {
        // The QPointer is null when the window is already gone, and deleting null does nothing;
        // the flush then removes anything still queued with deleteLater.
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Stopwatch::s_clock = m_clock;
        tintrel::g_foregroundExe = m_foreground;
    }

    LiveWindow* open(const QStringList& names, const QRect& rect = kHd)
    {
        // Each call makes a new window, so tests that open twice first end the earlier one and
        // check gone().
        window = new LiveWindow(names, rect);
        window->onCancelled = [this] { ++cancelled; };
        window->onFailed = [this] { ++failed; };
        window->onFrames = [this](const QList<QImage>& pictures) { frames.push_back(pictures); };
        window->onStatus = [this](const QString& text) { statuses << text; };
        return window;
    }

    // One frame from the server into source k, then the window's look at it.
    void feed(FrameServer& server, int k, std::uint8_t y, int width = kW, int height = kH)
    {
        auto& receiver = window->sources[k]->receiver;
        const std::uint64_t before = receiver.frames();
        ASSERT_TRUE(server.send(flatNv12(width, height, y), width, height));
        // Frames arrive in the background, so the test waits until the receiver has counted one
        // more before letting the window look.
        ASSERT_TRUE(waitUntil([&] { return receiver.frames() > before; }));
        window->tick();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        // The auto-repeat flag lets tests send the repeats a held key produces.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(window, &event);
    }

    void moveTo(QPoint at)
    {
        // A plain move with no buttons, as the pointer hovering over the picture.
        QMouseEvent event(QEvent::MouseMove, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }

    bool gone()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    // Totals every hook call, used to check that a window ends through at most the one hook
    // expected.
    int hooksCalled() const { return cancelled + failed + int(frames.size()); }

    qint64 now = 1000000;
    QString foreground;
    QPointer<LiveWindow> window;
    int cancelled = 0;
    int failed = 0;
    std::vector<QList<QImage>> frames;
    QStringList statuses;

private:
    // Saved when the fixture is built, before SetUp replaces them.
    std::function<qint64()> m_clock = Stopwatch::s_clock;
    std::function<QString()> m_foreground = tintrel::g_foregroundExe;
};

TEST_F(LiveWindowTest, EscBeforeAnyFrameCancelsOnceAndTakesTheCoversAlong)
{
    open({"CamMain"});
    // The title uses an en dash, built from UTF-8.
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Tintrel – Live CamMain"));
    EXPECT_EQ(window->geometry(), kHd);
    EXPECT_EQ(greyCovers().size(), 1);

    key(Qt::Key_Escape);
    // The second Esc must not cancel again: cancelled stays at 1.
    key(Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(hooksCalled(), 1);
    // An answer after cancelling must not start the source's receiver.
    window->startSource(0, "cam-main", false); // Kestrane's answer comes late
    EXPECT_FALSE(window->sources[0]->receiver.running());
    EXPECT_TRUE(gone());
    EXPECT_TRUE(greyCovers().isEmpty());
}

TEST_F(LiveWindowTest, GreyCoversOnEveryScreenTheWindowDoesNotTouch)
{
    // Needs a test screen setup with a 1080-high and a 2160-high screen.
    const QScreen* hd = screens::ofHeight(1080);
    const QScreen* uhd = screens::ofHeight(2160);
    ASSERT_TRUE(hd && uhd);
    struct Case {
        const char* what;
        QRect rect;
        const QScreen* covered;
    } cases[] = {{"on the first screen", hd->geometry(), uhd},
                 {"on the second screen", uhd->geometry(), hd},
                 {"across both", QRect(1800, 100, 400, 300), nullptr}};
    for (const Case& c : cases) {
        open({"CamMain"}, c.rect);
        const QList<QWidget*> covers = greyCovers();
        ASSERT_EQ(covers.size(), c.covered ? 1 : 0) << c.what;
        if (c.covered) {
            QWidget* cover = covers[0];
            EXPECT_EQ(cover->geometry(), c.covered->geometry()) << c.what;
            EXPECT_EQ(cover->windowTitle(), QString::fromUtf8("Tintrel – grey")) << c.what;
            EXPECT_TRUE(cover->windowFlags() & Qt::WindowDoesNotAcceptFocus) << c.what;
            EXPECT_TRUE(cover->windowFlags() & Qt::WindowStaysOnTopHint) << c.what;
            const QImage shot = cover->grab().toImage();
            // Covers are painted mid-grey 128 from corner to corner.
            EXPECT_EQ(shot.pixelColor(0, 0), QColor(128, 128, 128)) << c.what;
            EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(128, 128, 128)) << c.what;
        }
        window->close();
        ASSERT_TRUE(gone());
    }
}

TEST_F(LiveWindowTest, KeysThatCaptureAndKeysThatCancel)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool captures;
        bool cancels;
    } cases[] = {
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, false, false, false},
        {"Control alone", Qt::Key_Control, Qt::ControlModifier, false, false, false},
        {"Alt alone", Qt::Key_Alt, Qt::AltModifier, false, false, false},
        {"AltGr alone", Qt::Key_AltGr, Qt::NoModifier, false, false, false},
        {"Meta alone", Qt::Key_Meta, Qt::MetaModifier, false, false, false},
        {"an auto-repeat", Qt::Key_Space, Qt::NoModifier, true, false, false},
        {"F4", Qt::Key_F4, Qt::NoModifier, false, true, false},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, false, true, false},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, true, false},
        {"Alt+F4", Qt::Key_F4, Qt::AltModifier, false, false, true},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, false, false, true},
    };
    for (const Case& c : cases) {
        cancelled = 0;
        open({"CamMain"});
        key(c.key, c.modifiers, c.autoRepeat);
        EXPECT_EQ(cancelled, c.cancels ? 1 : 0) << c.what;
        if (!c.cancels) {
            EXPECT_EQ(window->capturing, c.captures) << c.what;
            // Ends a window that did not cancel itself, so the next case starts fresh.
            window->finish();
        }
        EXPECT_EQ(cancelled, c.cancels ? 1 : 0) << c.what << ": finishing from outside calls no hook";
        ASSERT_TRUE(gone()) << c.what;
    }
}

TEST_F(LiveWindowTest, AClickCaptures)
{
    open({"CamMain"});
    // Even a right-button press starts the capture.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), window->mapToGlobal(QPointF(50, 50)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_TRUE(window->capturing);
}

TEST_F(LiveWindowTest, SourcesThatGiveNoPictureInTimeFailTheWindow)
{
    struct Case {
        const char* what;
        bool started;
        bool obsStarting;
        qint64 limit;
    } cases[] = {
        {"Kestrane never names a pipe", false, false, 20000},
        {"the pipe delivers nothing", true, false, 4000},
        {"the pipe delivers nothing while OBS starts", true, true, 20000},
    };
    for (const Case& c : cases) {
        failed = 0;
        open({"CamMain"});
        const qint64 opened = now;
        now += 700; // Kestrane answers a little later
        if (c.started)
            window->startSource(0, "nobody-listens", c.obsStarting);
        // The limit counts from the answer when there was one, otherwise from opening; e.g.
        // started: opened+700+4000.
        now = (c.started ? now : opened) + c.limit;
        window->tick();
        EXPECT_EQ(failed, 0) << c.what << ": at the limit";
        EXPECT_FALSE(window->finished()) << c.what;
        now += 1;
        window->tick();
        EXPECT_EQ(failed, 1) << c.what << ": past the limit";
        EXPECT_EQ(cancelled, 0) << c.what;
        // Failing calls only onFailed, with no cancel and no frames.
        EXPECT_TRUE(frames.empty()) << c.what;
        ASSERT_TRUE(gone()) << c.what;
    }
}

TEST_F(LiveWindowTest, FramesThatStopFailTheWindowFiveSecondsAfterTheLast)
{
    FrameServer server("cam-main");
    ASSERT_TRUE(server.listening());
    open({"CamMain"});
    window->startSource(0, "cam-main", false);
    feed(server, 0, kGreyY);
    now += 3900;
    // At 3900 ms, before the 4 s no-picture limit; after a first frame only the 5 s gap since the
    // last one counts.
    feed(server, 0, kGreyY); // a new frame holds the window open
    // Exactly 5000 ms after the last frame the window holds; 1 ms more fails it.
    now += 5000;
    window->tick();
    EXPECT_EQ(failed, 0);
    now += 1;
    window->tick();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(hooksCalled(), 1);
}

TEST_F(LiveWindowTest, ASecondSourceThatNeverStartsFailsTheWindowTwentySecondsAfterOpening)
{
    FrameServer server("cam-main");
    open({"CamMain", "CamPrompter"});
    window->startSource(0, "cam-main", false);
    for (int t = 0; t < 10; ++t) {
        feed(server, 0, kWhiteY);
        // Frames at 0, 2000, …, 18000 ms; the loop leaves now at opening+20000.
        now += 2000;
    }
    window->tick();
    EXPECT_EQ(failed, 0) << "20000 ms after opening";
    now += 1;
    // feed ticks, so this frame at 20001 ms fails the window because CamPrompter never started.
    feed(server, 0, kWhiteY);
    EXPECT_EQ(failed, 1) << "the working source does not save the window";
}

TEST_F(LiveWindowTest, TheCaptureAveragesThreeNewFramesOfEverySourceInOrder)
{
    FrameServer main("cam-main"), prompter("cam-prompter");
    open({"CamMain", "CamPrompter"});
    window->startSource(0, "cam-main", false);
    window->startSource(1, "cam-prompter", false);
    feed(main, 0, kGreyY); // frames before the key are not taken
    feed(prompter, 1, kGreyY);

    key(Qt::Key_Space);
    // An auto-repeat of the capture key starts nothing new.
    key(Qt::Key_Space, Qt::NoModifier, true);
    for (int i = 0; i < 3; ++i)
        feed(main, 0, kWhiteY);
    key(Qt::Key_B); // a second key during the capture changes nothing
    feed(prompter, 1, kGreyY);
    feed(prompter, 1, kGreyY);
    EXPECT_TRUE(frames.empty()) << "the second camera holds two frames";
    // The third new prompter frame completes the capture: three new frames from every source.
    feed(prompter, 1, kGreyY);

    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(hooksCalled(), 1);
    const QList<QImage>& pictures = frames[0];
    ASSERT_EQ(pictures.size(), 2);
    for (const QImage& picture : pictures) {
        // One picture per source, in the order of the names, as 16-bit RGBX at the frame's full
        // size.
        EXPECT_EQ(picture.format(), QImage::Format_RGBX64);
        EXPECT_EQ(picture.size(), QSize(kW, kH));
    }
    EXPECT_EQ(pictures[0].pixelColor(5, 5).rgba64().red(), 65535) << "CamMain first";
    // Luma 126 maps to about 128 of 255, that is 128*257 = 32896 in 16 bits, within 40.
    EXPECT_NEAR(pictures[1].pixelColor(5, 5).rgba64().red(), 128 * 257, 40);
    EXPECT_TRUE(gone());
    EXPECT_TRUE(greyCovers().isEmpty());
}

TEST_F(LiveWindowTest, AFrameSizeChangeDuringTheCaptureStartsItsThreeFramesAgain)
{
    FrameServer server("cam-main");
    open({"CamMain"});
    window->startSource(0, "cam-main", false);
    key(Qt::Key_Return);
    feed(server, 0, kGreyY);
    feed(server, 0, kGreyY);
    // The size changes after two grey frames; those are dropped and three new 32×18 frames are
    // needed.
    feed(server, 0, kWhiteY, 32, 18);
    feed(server, 0, kWhiteY, 32, 18);
    EXPECT_TRUE(frames.empty());
    feed(server, 0, kWhiteY, 32, 18);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0].size(), QSize(32, 18));
    // The result holds only the new white frames: green at full 65535.
    EXPECT_EQ(frames[0][0].pixelColor(3, 3).rgba64().green(), 65535);
}

TEST_F(LiveWindowTest, ThePointerReadsTheLevelOfWhatItPointsAt)
{
    struct Case {
        const char* what;
        std::uint8_t y;
        const char* text;
    } cases[] = {{"white", kWhiteY, "Level 100 %  (R 100  G 100  B 100)"},
                 {"mid-grey 128", kGreyY, "Level 50 %  (R 50  G 50  B 50)"}};
    for (const Case& c : cases) {
        FrameServer server("cam-main");
        open({"CamMain"});
        window->startSource(0, "cam-main", false);
        // A 192×108 frame fills the 1920×1080 window, so screen point (960, 540) lies over the
        // picture's middle.
        feed(server, 0, c.y, 192, 108);
        // No reading until the pointer has moved over the window.
        EXPECT_EQ(window->reading().text, QString()) << c.what << ": no pointer yet";
        moveTo({960, 540});
        EXPECT_EQ(window->reading().text, QString::fromUtf8(c.text)) << c.what;
        moveTo({0, 0}); // a corner: only the pixels inside the picture count
        EXPECT_EQ(window->reading().text, QString::fromUtf8(c.text)) << c.what << " in the corner";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(window, &leave);
        // Leaving the window clears the reading.
        EXPECT_EQ(window->reading().text, QString()) << c.what << ": after leaving";
        window->finish();
        ASSERT_TRUE(gone());
    }
}

TEST_F(LiveWindowTest, TheLevelBoxFlipsAtTheRightAndBottomEdges)
{
    FrameServer server("cam-main");
    open({"CamMain"});
    window->startSource(0, "cam-main", false);
    feed(server, 0, kWhiteY, 192, 108);
    // The box lies 24 px beside the pointer; its top edge band holds no text.
    struct Case {
        const char* what;
        QPoint at;
        bool right, below;
    } cases[] = {{"middle", {600, 300}, true, true},
                 {"near the right edge", {1880, 300}, false, true},
                 {"near the bottom edge", {600, 1060}, true, false},
                 {"in the corner", {1900, 1070}, false, false}};
    for (const Case& c : cases) {
        moveTo(c.at);
        const QImage shot = window->grab().toImage();
        // The box sits 24 px beside the pointer; 20 px further across and 2 px down into it, the
        // sample lands on the box's dark body. Example: at (1880, 300) it flips left, giving the
        // sample point (1836, 326).
        const int dx = c.right ? 24 + 20 : -24 - 20, dy = c.below ? 24 + 2 : -24 - 2;
        EXPECT_LT(qGray(shot.pixel(c.at.x() + dx, c.at.y() + dy)), 100) << c.what << ": the box is there";
        const QPoint opposite(c.at.x() - dx, c.at.y() - dy);
        // The opposite point may fall off the window near the corner, so it is checked only when
        // inside.
        if (shot.valid(opposite)) {
            EXPECT_GT(qGray(shot.pixel(opposite)), 200) << c.what << ": and not opposite";
        }
        // 4 px left of the pointer lies the marker's pure-white outline.
        EXPECT_EQ(qGray(shot.pixel(c.at.x() - 4, c.at.y())), 255) << c.what << ": the marker outline";
    }
}

TEST_F(LiveWindowTest, TheWindowTakesTheFocusBackFromObsWhileOpening)
{
    FrameServer server("cam-main");
    QWidget other;
    other.setGeometry(100, 100, 200, 200);
    other.show();
    open({"CamMain"});
    // The source is started with OBS starting, which makes the window watch the focus.
    window->startSource(0, "cam-main", true);
    const auto focusElsewhere = [&] {
        other.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return !window->isActiveWindow(); }));
    };
    focusElsewhere();
    feed(server, 0, kGreyY);
    // The first frame reports "OBS open" and brings the window back to the front.
    EXPECT_EQ(statuses, QStringList{"OBS open"});
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

    foreground = "obs64";
    focusElsewhere();
    now += 100;
    window->tick();
    // 100 ms after the first frame: no new status yet.
    EXPECT_EQ(statuses.size(), 1) << "not again within 300 ms";
    now += 1900;
    window->tick();
    // At 2000 ms after the first frame, with OBS in front, the window reports it and takes the
    // focus back.
    EXPECT_EQ(statuses.value(1), "OBS took the focus") << "2 s after the first frame";
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

    foreground = "firefox";
    focusElsewhere();
    now += 400;
    window->tick();
    // With another program in front nothing is reported.
    EXPECT_EQ(statuses.size(), 2) << "another program may have the focus";

    foreground = "OBS";
    now += 601; // 3001 ms after the first frame
    feed(server, 0, kGreyY);
    // At 3001 ms after the first frame, a program named OBS in front brings no new status, and no
    // hook has run.
    EXPECT_EQ(statuses.size(), 2) << "OBS has opened by now";
    EXPECT_EQ(hooksCalled(), 0);
}

TEST_F(LiveWindowTest, ScreenshotsInEveryLanguage)
{
    // A luma ramp from black to white with a white square in the middle, as a camera sees a card.
    constexpr int w = 384, h = 216;
    // The ramp runs from luma 16 at x=0 to about 234 at x=383 (16+219*x/w), with an 80×80 white
    // square in the middle.
    std::vector<std::uint8_t> frame = flatNv12(w, h, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[y * w + x] = std::abs(x - w / 2) < 40 && std::abs(y - h / 2) < 40 ? kWhiteY : 16 + 219 * x / w;
    const char* langs[] = {"de", "en", "fr"};
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        // Files go to the build directory as live-<lang>-<state>.png.
        const QString prefix = QStringLiteral(TINTREL_BINARY_DIR "/live-") + langs[lang];

        open({"CamMain", "CamPrompter"});
        // Source 1 starts with nothing listening while source 0 never starts, giving the waiting
        // screen.
        window->startSource(1, "nobody-listens", true);
        window->grab().save(prefix + "-waiting.png");
        window->finish();
        ASSERT_TRUE(gone());

        FrameServer server("cam-main");
        open({"CamMain"});
        window->startSource(0, "cam-main", false);
        feed(server, 0, kWhiteY);
        ASSERT_TRUE(server.send(frame, w, h));
        // send() does not tick, so the test waits for exactly the white frame and the ramp, two
        // frames, before ticking.
        ASSERT_TRUE(waitUntil([&] { return window->sources[0]->receiver.frames() == 2; }));
        window->tick();
        // Points at the ramp just right of the white square so the level box has a reading to
        // show.
        moveTo({990, 560});
        EXPECT_FALSE(window->reading().text.isEmpty());
        window->grab().save(prefix + "-level.png");
        moveTo({1900, 1070});
        window->grab().save(prefix + "-level-corner.png");
        // Space starts a capture so the capturing screen can be saved before finish() ends the
        // window.
        key(Qt::Key_Space);
        window->grab().save(prefix + "-capturing.png");
        window->finish();
        ASSERT_TRUE(gone());
    }
}

} // namespace
