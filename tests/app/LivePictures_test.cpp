/*
 * Tests the live-picture and still-image flow of the session through LiveFixture. Take picture
 * sends one "live" request for the row and one for a linked partner that has a camera, and opens a
 * single LiveWindow with one source per camera. Once frames have been seen, the window averages
 * them into a PNG in the stills folder, loads it into the row, and sends liveEnd for each camera
 * the host started. The helpers accept, refuse and reply stand for the host's answers; sent()
 * returns the messages sent since its last call, and logs, cams and requests filter them. The
 * cases cover refusal, Esc, late answers to abandoned requests, the fallback to still requests
 * when no frame comes, still naming and rotation, and a closed channel.
 */
#include "app/live/ResLive.h"
#include "app/live/StillFiles.h"
#include "app/support/Boxes.h"
#include "app/support/LiveFixture.h"
#include "kit/IconButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "app/ProgressBar.h"

namespace {

// Size of every fed frame; the saved-still log expects "64x36".
constexpr int kW = 64, kH = 36;

class LivePicturesTest : public LiveFixture {
protected:
    // Null once no live window is open, which the tests use to check that it has closed.
    LiveWindow* window() { return session->liveWindow.data(); }

    // Linking rows 0 and 1 makes take picture on row 0 ask for both cameras.
    void link() { row(0).linked = row(1).linked = true; }

    // Presses take-picture on the row; the ids of the live requests sent, in order.
    QList<int> take(int r)
    {
        // The list is empty when the press sends nothing, as happens for a second press while a
        // window is open.
        session->takeLivePicture(r);
        QList<int> ids;
        for (const QJsonObject& o : requests(sent(), "live"))
            ids << o.value("id").toInt();
        return ids;
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window(), &event);
    }

    // Three new frames for every source after the key press, looked at by the window.
    void capture(std::vector<FrameServer*> servers, std::uint8_t y = 126)
    {
        // Space starts the capture. Each source then gets three frames, matching the "3 frames" in
        // the saved log, with one tick after each round.
        key(Qt::Key_Space);
        QPointer<LiveWindow> w = window();
        // w is a QPointer, so the loop stops as soon as the window closes itself.
        for (int n = 0; n < 3 && w; ++n) {
            for (size_t k = 0; k < servers.size(); ++k)
                feed(*servers[k], w->sources[k]->receiver, flatNv12(kW, kH, y), kW, kH);
            w->tick();
        }
    }

    // Only file names, sorted by name, so two listings can be compared directly.
    QStringList stills() const { return QDir(stillsDir()).entryList(QDir::Files, QDir::Name); }

    // Chooses "Live" or "Still image" in the row's result box with the keyboard.
    void choose(int r, bool live) { QTest::keyClick(row(r).modeBox, live ? Qt::Key_Down : Qt::Key_Up); }
};

TEST_F(LivePicturesTest, LinkedCamerasShareOneWindowAndTheirStillsAreSavedAfterTheLiveEnds)
{
    link();
    // The button itself is clicked here rather than take(), so the click handler is covered.
    row(0).takeButton->click();
    QList<int> ids;
    for (const QJsonObject& o : requests(sent(), "live"))
        ids << o.value("id").toInt();
    // One request per linked camera.
    ASSERT_EQ(ids.size(), 2);
    ASSERT_TRUE(window());
    ASSERT_EQ(window()->sources.size(), 2u);
    EXPECT_EQ(window()->sources[0]->name, "Main");
    EXPECT_EQ(window()->sources[1]->name, "Prompter");
    for (int r : {0, 1}) {
        EXPECT_TRUE(row(r).busy) << r;
        EXPECT_EQ(row(r).fileLabel->text(), "live") << r;
        EXPECT_EQ(row(r).fileLabel->toolTip(), QString::fromUtf8("Live picture …")) << r;
        // The progress bar stays hidden during a live picture; it shows only while stills are
        // taken.
        EXPECT_FALSE(row(r).progressBar->isVisibleTo(row(r).progressBar->parentWidget())) << r;
        EXPECT_FALSE(row(r).takeButton->isEnabled()) << r;
    }
    EXPECT_EQ(session->liveRows, QList<int>({0, 1}));

    // A second press, of either row or another, while the window is open.
    EXPECT_TRUE(take(0).isEmpty());
    EXPECT_TRUE(take(2).isEmpty());

    FrameServer main("pipe-main"), prompter("pipe-prompter");
    accept(ids[0], "pipe-main");
    // The extra true makes the log line say "(OBS starting)".
    accept(ids[1], "pipe-prompter", true);
    EXPECT_EQ(logs(sent()), QStringList({"info: Tintrel: live CamMain via pipe-main",
                                         "info: Tintrel: live CamPrompter via pipe-prompter (OBS starting)"}));
    capture({&main, &prompter});
    settle();
    // Capturing and settling close the window.
    EXPECT_FALSE(window());

    const QList<QJsonObject> out = sent();
    EXPECT_EQ(cams(out, "liveEnd"), QStringList({"CamMain", "CamPrompter"}));
    const QStringList names = stills();
    ASSERT_EQ(names.size(), 2) << names.join(", ").toStdString();
    // File name: camera id, then yyMMdd-HHmm (six and four digits), as freeStillPath builds it.
    const QRegularExpression form("^(CamMain|CamPrompter)-\\d{6}-\\d{4}\\.png$");
    for (const QString& name : names)
        EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    // Finds the last liveEnd and the first "saved and loaded" log, so the order of the two can be
    // checked.
    int lastEnd = -1, firstSaved = -1;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i].value("what") == "liveEnd")
            lastEnd = i;
        if (firstSaved < 0 && out[i].value("text").toString().contains("saved and loaded"))
            firstSaved = i;
    }
    EXPECT_GE(firstSaved, 0);
    EXPECT_LT(lastEnd, firstSaved) << "Kestrane's live pictures end before the stills are saved";
    for (int r : {0, 1}) {
        EXPECT_FALSE(row(r).busy) << r;
        EXPECT_TRUE(row(r).takeButton->isEnabled()) << r;
        // Each row's picture now lies in the stills folder.
        EXPECT_EQ(QFileInfo(row(r).picturePath).dir().absolutePath(), QDir(stillsDir()).absolutePath()) << r;
        EXPECT_FALSE(row(r).display.isNull()) << r;
    }
    EXPECT_TRUE(session->liveRows.isEmpty());
    EXPECT_TRUE(QFileInfo(row(0).picturePath).fileName().startsWith("CamMain-"));
    const QStringList lines = logs(out);
    // Exactly one log line for CamMain's still, with its size and frame count.
    EXPECT_TRUE(lines
                    .filter(QRegularExpression("^info: Tintrel: live still CamMain saved and loaded: .*CamMain-\\d{6}-"
                                               "\\d{4}\\.png \\(64x36, 3 frames\\)$"))
                    .size() == 1)
        << lines.join("\n").toStdString();
}

TEST_F(LivePicturesTest, OneColumnWithoutALinkOrWithoutThePartnersCamera)
{
    // Two ways take picture covers only row 0: the rows are not linked, or the partner row has an
    // empty camera id.
    struct Case {
        const char* what;
        bool linked;
        const char* partnerCam;
    } const cases[] = {{"unlinked", false, "CamPrompter"}, {"partner without camera", true, ""}};
    for (const Case& c : cases) {
        row(0).linked = row(1).linked = c.linked;
        row(1).camId = c.partnerCam;
        const QList<int> ids = take(0);
        ASSERT_EQ(ids.size(), 1) << c.what;
        ASSERT_TRUE(window()) << c.what;
        EXPECT_EQ(window()->sources.size(), 1u) << c.what;
        EXPECT_FALSE(row(1).busy) << c.what;
        window()->close(); // Esc
        settle();
        EXPECT_FALSE(row(0).busy) << c.what;
        // An answer that arrives after the window closed is ended at once with a liveEnd for
        // CamMain.
        accept(ids[0], "late");
        EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamMain"})) << c.what << ": the late answer is ended";
    }
}

TEST_F(LivePicturesTest, ARefusalEndsOnlyTheCamerasKestraneStarted)
{
    link();
    struct Case {
        const char* what;
        bool secondFirst; // the partner was accepted before the refusal
    } const cases[] = {{"partner accepted before", true}, {"partner answers after", false}};
    for (const Case& c : cases) {
        const QList<int> ids = take(0);
        ASSERT_EQ(ids.size(), 2);
        // In the first case the partner is accepted before row 0 is refused.
        if (c.secondFirst)
            accept(ids[1], "pipe-prompter");
        // Boxes records message boxes shown from here on; the box comes out after settle.
        Boxes boxes;
        refuse(ids[0], "camera busy");
        EXPECT_TRUE(window() == nullptr || window()->finished()) << c.what;
        EXPECT_FALSE(row(0).busy) << c.what;
        EXPECT_FALSE(row(1).busy) << c.what;
        if (!c.secondFirst)
            accept(ids[1], "pipe-prompter");
        // Only the partner, which the host accepted, gets a liveEnd; the refused CamMain gets
        // none, whatever order the answers came in.
        EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamPrompter"})) << c.what;
        settle();
        ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
        EXPECT_EQ(boxes.seen[0].title, "Live picture");
        EXPECT_EQ(boxes.seen[0].text, "The live picture of CamMain is not possible:\ncamera busy");
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    }
}

TEST_F(LivePicturesTest, EscEndsEveryCameraWithoutABox)
{
    link();
    const QList<int> ids = take(0);
    accept(ids[0], "pipe-main");
    accept(ids[1], "pipe-prompter");
    // Drains the messages so far, so out holds only what Esc causes.
    sent();
    Boxes boxes;
    key(Qt::Key_Escape);
    settle();
    const QList<QJsonObject> out = sent();
    EXPECT_EQ(cams(out, "liveEnd"), QStringList({"CamMain", "CamPrompter"}));
    // One cancel line names both cameras, joined by " + ".
    EXPECT_EQ(logs(out), QStringList({"info: Tintrel: live CamMain + CamPrompter cancelled"}));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_FALSE(window());
    EXPECT_FALSE(row(0).busy);
    EXPECT_FALSE(row(1).busy);
}

TEST_F(LivePicturesTest, ALateAnswerIsEndedUnlessALiveResultOrCaptureWindowOfItsCameraWaitsForKestrane)
{
    // The first "live" of CamMain is given up before Kestrane answers it: Take picture on row 0 and Esc, or Live on
    // row 0 and then Take picture. Then maybe Live on a row or Take picture again; then the late answer.
    struct Case {
        const char* what;
        bool liveFirst;        // the first request is row 0's live result, ended by Take picture (take)
        int live;              // the row chosen Live since, or -1
        int take;              // the row whose Take picture was pressed since, or -1
        bool newAnsweredFirst; // Kestrane answers the newer request before the late one
        QStringList lateEnd;   // what the late answer ends
    } const cases[] = {
        {"nothing since", false, -1, -1, false, {"CamMain"}},
        {"the row live since", false, 0, -1, false, {}},
        {"the row live since, answers the other way round", false, 0, -1, true, {}},
        {"another camera live since", false, 2, -1, false, {"CamMain"}},
        {"take picture again", false, -1, 0, false, {}},
        {"take picture again, answers the other way round", false, -1, 0, true, {}},
        {"take picture of another camera since", false, -1, 2, false, {"CamMain"}},
        {"live, then take picture", true, -1, 0, false, {}},
        {"live, then take picture, answers the other way round", true, -1, 0, true, {}},
        {"live, then take picture of another camera", true, -1, 2, false, {"CamMain"}},
    };
    for (const Case& c : cases) {
        FrameServer server("p-new");
        if (c.liveFirst) {
            // Choosing Live in the result box sends the first request for CamMain, which the take
            // picture below then ends.
            choose(0, true);
        } else {
            row(0).takeButton->click();
            ASSERT_TRUE(window()) << c.what;
            key(Qt::Key_Escape);
            settle();
            ASSERT_FALSE(window()) << c.what;
        }
        const QList<QJsonObject> asked = requests(sent(), "live");
        ASSERT_EQ(asked.size(), 1) << c.what;
        // Id of the request whose answer comes late.
        const int late = asked[0].value("id").toInt();
        if (c.live >= 0)
            choose(c.live, true);
        if (c.take >= 0)
            row(c.take).takeButton->click();
        const QList<QJsonObject> out = sent();
        EXPECT_TRUE(cams(out, "liveEnd").isEmpty()) << c.what << ": Kestrane has not started it yet";
        QList<int> since;
        for (const QJsonObject& o : requests(out, "live"))
            since << o.value("id").toInt();
        // In each case at most one of live and take is set, so this is that row, or -1 when
        // neither is.
        const int newer = std::max(c.live, c.take);
        // Exactly one newer request is expected when a row chose Live or Take picture since.
        ASSERT_EQ(since.size(), newer >= 0 ? 1 : 0) << c.what;
        if (c.newAnsweredFirst)
            accept(since[0], "p-new");
        accept(late, "p-late");
        // The late answer is ended only when no newer request for CamMain waits: either nothing
        // came since, or the newer request was for row 2's camera.
        EXPECT_EQ(cams(sent(), "liveEnd"), c.lateEnd) << c.what;
        if (newer < 0) {
            EXPECT_TRUE(session->resLive.empty()) << c.what;
            continue;
        }
        if (c.take >= 0) {
            ASSERT_TRUE(window()) << c.what;
            LiveWindow::Src& source = *window()->sources[0];
            // The source runs only once its own request is accepted; the late answer does not
            // start it.
            EXPECT_EQ(source.running, c.newAnsweredFirst) << c.what << ": the late answer is not the window's";
            if (!c.newAnsweredFirst)
                accept(since[0], "p-new");
            ASSERT_TRUE(source.running) << c.what;
            feed(server, source.receiver, flatNv12(kW, kH, 126), kW, kH);
            window()->tick();
            EXPECT_TRUE(source.hasFrame) << c.what << ": the window shows the live picture";
            EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty()) << c.what;
            // The operator ends it: now Kestrane's live picture ends, once.
            key(Qt::Key_Escape);
            settle();
            // Esc now ends the row's camera exactly once.
            EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({row(c.take).camId})) << c.what;
            EXPECT_FALSE(window()) << c.what;
            continue;
        }
        ASSERT_EQ(session->resLive.size(), 1u) << c.what;
        ResLive& live = *session->resLive[0];
        // Likewise the live result runs only on its own answer.
        EXPECT_EQ(live.running, c.newAnsweredFirst) << c.what << ": the late answer is not the live result's";
        if (!c.newAnsweredFirst)
            accept(since[0], "p-new");
        ASSERT_TRUE(live.running) << c.what;
        feed(server, live.receiver, flatNv12(kW, kH, 126), kW, kH);
        // The tick draws the fed frame into the live result's image.
        session->liveResultTick();
        EXPECT_FALSE(live.image.isNull()) << c.what;
        EXPECT_EQ(session->view.imageRects().size(), 1) << c.what << ": the live picture shows";
        EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty()) << c.what;
        // The operator ends it: now Kestrane's live picture ends, once.
        choose(c.live, false);
        EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({row(c.live).camId})) << c.what;
        EXPECT_TRUE(session->resLive.empty()) << c.what;
    }
}

TEST_F(LivePicturesTest, NoFramesInTimeTakeStillsWithProgress)
{
    link();
    // A host root holding Stills/main.png, so the reply path under %KestraneRoot% resolves to a
    // real file.
    const QString kRoot = temp.path() + "/Kestrane";
    QDir().mkpath(kRoot + "/Stills");
    QImage still(32, 18, QImage::Format_RGB32);
    still.fill(Qt::gray);
    ASSERT_TRUE(still.save(kRoot + "/Stills/main.png"));
    session->hostRoot = kRoot;

    const QList<int> ids = take(0);
    accept(ids[0], "nobody-main");
    accept(ids[1], "nobody-prompter");
    sent();
    // Moves the fixture clock past the frame wait with no frame fed; the tick then asks for stills
    // instead.
    now += 4001;
    window()->tick();
    settle();
    const QList<QJsonObject> out = sent();
    EXPECT_EQ(logs(out),
              QStringList({"warn: Tintrel: live CamMain + CamPrompter -- no picture, taking stills instead"}));
    const QList<QJsonObject> asks = requests(out, "still");
    ASSERT_EQ(asks.size(), 2);
    EXPECT_EQ(cams(out, "still"), QStringList({"CamMain", "CamPrompter"}));
    // liveEnd is held back until the stills are answered.
    EXPECT_TRUE(cams(out, "liveEnd").isEmpty()) << "ended once the stills came";
    for (int r : {0, 1}) {
        EXPECT_TRUE(row(r).busy);
        EXPECT_EQ(row(r).fileLabel->text(), QString::fromUtf8("…"));
        EXPECT_EQ(row(r).fileLabel->toolTip(), QString::fromUtf8("Taking still image …"));
        EXPECT_TRUE(row(r).progressBar->isVisibleTo(row(r).progressBar->parentWidget()));
    }

    struct Step {
        int step, of;
        const char* label;
        double bar;
    } const steps[] = {{2, 5, "2/5", 0.4}, {3, 0, "…", 0}, {7, 5, "7/5", 1}};
    for (const Step& s : steps) {
        reply(asks[0].value("id").toInt(), {{"step", s.step}, {"of", s.of}, {"text", "Waiting for OBS"}}, "progress");
        EXPECT_EQ(row(0).fileLabel->text(), QString::fromUtf8(s.label)) << s.label;
        EXPECT_EQ(row(0).fileLabel->toolTip(), "Waiting for OBS");
        EXPECT_DOUBLE_EQ(row(0).progressBar->value, s.bar) << s.label;
    }

    Boxes boxes;
    // Row 0 succeeds with a placeholder path that resolves under hostRoot; row 1 fails and raises
    // one box.
    reply(asks[0].value("id").toInt(), {{"ok", true}, {"path", "%KestraneRoot%/Stills/main.png"}});
    reply(asks[1].value("id").toInt(), {{"ok", false}, {"text", "no signal"}});
    settle();
    const QList<QJsonObject> after = sent();
    EXPECT_EQ(cams(after, "liveEnd"), QStringList({"CamMain", "CamPrompter"}));
    EXPECT_EQ(logs(after), QStringList({"info: Tintrel: still CamMain loaded: " +
                                        QDir::toNativeSeparators(kRoot + "/Stills/main.png")}));
    EXPECT_EQ(row(0).picturePath, kRoot + "/Stills/main.png");
    EXPECT_FALSE(row(0).busy);
    EXPECT_FALSE(row(1).busy);
    // The failed row's progress bar is hidden again.
    EXPECT_FALSE(row(1).progressBar->isVisibleTo(row(1).progressBar->parentWidget()));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Still image");
    EXPECT_EQ(boxes.seen[0].text, "The still image could not be captured:\nno signal");
}

TEST_F(LivePicturesTest, TheWindowsFocusNotesGoToKestranesLog)
{
    link();
    take(0);
    // Status notes from the window go out as info logs with a "focus back" prefix.
    window()->onStatus("OBS took the focus");
    EXPECT_EQ(logs(sent()),
              QStringList(
                  {"info: Tintrel: live CamMain + CamPrompter -- focus back to the live window (OBS took the focus)"}));
}

TEST_F(LivePicturesTest, ScreenshotsOfRowsTakingPictures)
{
    link();
    const QList<int> ids = take(0);
    accept(ids[0], "nobody-main");
    accept(ids[1], "nobody-prompter");
    now += 4001;
    window()->tick();
    const QList<QJsonObject> asks = requests(sent(), "still");
    ASSERT_EQ(asks.size(), 2);
    reply(asks[0].value("id").toInt(), {{"step", 2}, {"of", 5}, {"text", "Waiting for OBS"}}, "progress");
    // Row 2 is pressed too, so the shots show a row in live as well as a row with still progress.
    session->takeLivePicture(2);
    const QString dir = QStringLiteral(TINTREL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    for (int lang : {0, 1, 2}) {
        // Each of the three languages rebuilds the menu and saves a grab under the build folder.
        // The labels checked are the same in every language.
        orvik::g_lang = lang;
        menu().rebuild();
        settle();
        const QString file = dir + QString("/LivePictures-busy-%1.png").arg(lang);
        EXPECT_TRUE(menu().grab().save(file)) << file.toStdString();
        EXPECT_EQ(row(0).fileLabel->text(), "2/5") << lang;
        EXPECT_EQ(row(2).fileLabel->text(), "live") << lang;
    }
}

TEST_F(LivePicturesTest, AStillForARowThatNowHoldsAnotherCameraChangesNothing)
{
    session->takeStill(0, false);
    const QList<QJsonObject> asks = requests(sent(), "still");
    ASSERT_EQ(asks.size(), 1);
    // The row gets a new camera before its still is answered.
    row(0).camId = "CamOther";
    // Progress and the answer for the old camera leave the row alone.
    reply(asks[0].value("id").toInt(), {{"step", 1}, {"of", 2}, {"text", "x"}}, "progress");
    EXPECT_EQ(row(0).fileLabel->text(), QString::fromUtf8("…"));
    Boxes boxes;
    reply(asks[0].value("id").toInt(), {{"ok", true}, {"path", temp.path() + "/none.png"}});
    settle();
    // The answer for the old camera loads nothing and shows no box.
    EXPECT_TRUE(row(0).picturePath.isEmpty());
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(LivePicturesTest, AFailedStillKeepsThePictureAndSaysWhy)
{
    const QString previous = temp.path() + "/previous.png";
    QImage grey(16, 9, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    ASSERT_TRUE(grey.save(previous));
    // Loads a previous picture, then drains the messages so each case sees only its own.
    ASSERT_TRUE(menu().setImage(0, previous));
    sent();

    QImage averaged(kW, kH, QImage::Format_RGBX64);
    averaged.fill(Qt::white);
    const QString missing = temp.path() + "/gone.png";
    // Each case is one way a still fails. It must give one warn line and one box, both starting
    // with the expected text, and leave the previous picture and a free row.
    struct Case {
        const char* what;
        std::function<void()> act;
        QString log;  // the warn line, up to the reason
        QString text; // the box text, up to the reason
    } const cases[] = {
        {"no usable frames", [&] { session->saveLiveStill(0, "CamMain", QImage()); },
         "warn: Tintrel: live still CamMain failed: The pictures could not be averaged.",
         "The still image could not be captured:\nThe pictures could not be averaged."},
        {"a still file that cannot be read",
         [&] {
             // Asks for a still and answers it with a path that does not exist.
             session->takeStill(0, false);
             const int id = requests(sent(), "still").value(0).value("id").toInt();
             reply(id, {{"ok", true}, {"path", missing}});
         },
         "warn: Tintrel: still CamMain failed: " + QDir::toNativeSeparators(missing) + "  ",
         "The still image could not be captured:\n" + QDir::toNativeSeparators(missing) + "\n\n"},
        {"a PNG that cannot be written",
         [&] {
             QDir().mkpath(QFileInfo(stillsDir()).path());
             // A file where the stills folder should be makes the PNG write fail; it is removed
             // afterwards so later cases are unaffected.
             QFile(stillsDir()).open(QIODevice::WriteOnly); // a file where the folder belongs
             session->saveLiveStill(0, "CamMain", averaged);
             QFile::remove(stillsDir());
         },
         "warn: Tintrel: live still CamMain failed: " + QDir::toNativeSeparators(stillsDir()) + "/CamMain-",
         "The still image could not be captured:\n" + QDir::toNativeSeparators(stillsDir()) + "/CamMain-"},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        c.act();
        settle();
        const QStringList lines = logs(sent());
        ASSERT_EQ(lines.size(), 1) << c.what << ": " << lines.join("\n").toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.log)) << c.what << ": " << lines[0].toStdString();
        ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
        EXPECT_EQ(boxes.seen[0].title, "Still image") << c.what;
        EXPECT_TRUE(boxes.seen[0].text.startsWith(c.text)) << c.what << ": " << boxes.seen[0].text.toStdString();
        EXPECT_EQ(row(0).picturePath, previous) << c.what;
        EXPECT_FALSE(row(0).busy) << c.what;
    }
}

TEST_F(LivePicturesTest, StillNamesTakeTheFirstFreeNumberAndStayInTheirFolder)
{
    const QString folder = temp.path() + "/Stills";
    QDir().mkpath(folder);
    // This moment forms the stamp "261214-2215" (yyMMdd-HHmm).
    const QDateTime when(QDate(2026, 12, 14), QTime(22, 15));
    const auto touch = [&](const QString& name) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(freeStillPath(folder, "CamMain", when), folder + "/CamMain-261214-2215.png");
    touch("CamMain-261214-2215.png");
    EXPECT_EQ(freeStillPath(folder, "CamMain", when), folder + "/CamMain-261214-2215 (2).png");
    touch("CamMain-261214-2215 (2).png");
    touch("CamMain-261214-2215 (4).png");
    // The first free number is taken, 3, even though 4 already exists.
    EXPECT_EQ(freeStillPath(folder, "CamMain", when), folder + "/CamMain-261214-2215 (3).png");
    // Numbers run up to 99; once the plain name and 2 to 99 are all taken, the result is empty.
    for (int n = 3; n <= 99; ++n)
        touch(QString("CamMain-261214-2215 (%1).png").arg(n));
    EXPECT_EQ(freeStillPath(folder, "CamMain", when), "") << "no name left: nothing is overwritten";
    // "../x" becomes "___x": each of its dots and its slash turns into an underscore, so the still
    // stays inside the folder.
    EXPECT_EQ(freeStillPath(folder, "../x", when), folder + "/___x-261214-2215.png");
}

TEST_F(LivePicturesTest, ALiveStillForARowThatNowHoldsAnotherCameraIsKeptButNotLoaded)
{
    const QList<int> ids = take(0);
    FrameServer main("pipe-main");
    accept(ids[0], "pipe-main");
    // The row changes camera while the window is still open.
    row(0).camId = "CamOther"; // a new context while the window is open
    Boxes boxes;
    capture({&main});
    settle();
    EXPECT_TRUE(row(0).picturePath.isEmpty());
    EXPECT_TRUE(row(0).display.isNull());
    const QStringList names = stills();
    ASSERT_EQ(names.size(), 1);
    // The still is still saved under the old camera's name; it is only not loaded into the row,
    // and no box is shown.
    EXPECT_TRUE(names[0].startsWith("CamMain-"));
    EXPECT_TRUE(logs(sent()).filter("Tintrel: live still CamMain saved, not loaded").size() == 1);
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(LivePicturesTest, WhenEveryNameOfTheMinuteIsTakenTheSaveRefuses)
{
    QImage averaged(kW, kH, QImage::Format_RGBX64);
    averaged.fill(Qt::white);
    QDir().mkpath(stillsDir());
    // Names for this minute and the next, in case the minute turns during the test.
    const QDateTime nowTime = QDateTime::currentDateTime();
    // Every name of this minute and the next one is taken, so the save finds no free name.
    for (const QDateTime& t : {nowTime, nowTime.addSecs(60)}) {
        const QString base = stillsDir() + "/CamMain-" + t.toString("yyMMdd-HHmm");
        QFile(base + ".png").open(QIODevice::WriteOnly);
        for (int n = 2; n <= 99; ++n)
            QFile(base + QString(" (%1).png").arg(n)).open(QIODevice::WriteOnly);
    }
    const QStringList before = stills();
    Boxes boxes;
    session->saveLiveStill(0, "CamMain", averaged);
    settle();
    EXPECT_EQ(stills(), before);
    for (const QString& name : before)
        EXPECT_EQ(QFileInfo(stillsDir() + "/" + name).size(), 0) << name.toStdString();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith("The still image could not be captured:\n"));
    EXPECT_TRUE(row(0).picturePath.isEmpty());
}

TEST_F(LivePicturesTest, TheSixthStillOfACameraSendsTheOldestToTheTrash)
{
    QDir().mkpath(stillsDir());
    // Five CamMain stills and one CamSide still. Saving a sixth CamMain still moves the oldest
    // CamMain by name to the recycle bin and leaves CamSide alone, so six files remain.
    const QStringList old = {"CamMain-200101-0900.png", "CamMain-200102-0900.png", "CamMain-200103-0900.png",
                             "CamMain-200104-0900.png", "CamMain-200105-0900.png", "CamSide-200101-0900.png"};
    for (const QString& name : old)
        QFile(stillsDir() + "/" + name).open(QIODevice::WriteOnly);
    QImage averaged(kW, kH, QImage::Format_RGBX64);
    averaged.fill(Qt::white);
    session->saveLiveStill(0, "CamMain", averaged);
    const QStringList names = stills();
    EXPECT_FALSE(names.contains("CamMain-200101-0900.png"));
    EXPECT_TRUE(names.contains("CamMain-200102-0900.png"));
    EXPECT_TRUE(names.contains("CamSide-200101-0900.png"));
    EXPECT_EQ(names.size(), 6);
    EXPECT_TRUE(logs(sent()).contains("info: Tintrel: older still to the recycle bin: CamMain-200101-0900.png"));
}

TEST_F(LivePicturesTest, KestranesLiveStopEndsTheWindowWithoutLiveEndAndIsAlwaysShown)
{
    // liveStop is checked once without a window and once with an open one.
    for (bool open : {false, true}) {
        QList<int> ids;
        if (open) {
            link();
            ids = take(0);
            accept(ids[0], "pipe-main");
        }
        sent();
        Boxes boxes;
        // A raw line from the host, as the channel receives it.
        channel().handleLine(R"({"type":"liveStop","text":"OBS was closed"})");
        settle();
        EXPECT_FALSE(window()) << open;
        EXPECT_FALSE(row(0).busy) << open;
        EXPECT_FALSE(row(1).busy) << open;
        EXPECT_TRUE(session->liveRows.isEmpty());
        const QList<QJsonObject> out = sent();
        // The host stopped it, so no liveEnd goes out; an information box and a log line are shown
        // in both cases.
        EXPECT_TRUE(cams(out, "liveEnd").isEmpty()) << open;
        EXPECT_EQ(logs(out), QStringList({"info: Tintrel: live stopped by Kestrane -- OBS was closed"})) << open;
        ASSERT_EQ(boxes.seen.size(), 1u) << open;
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Information);
        EXPECT_EQ(boxes.seen[0].text, "The live picture has been stopped:\nOBS was closed");
        if (open) {
            // The partner's answer arrives after the window is gone and is ended at once.
            accept(ids[1], "pipe-prompter"); // the window is gone
            EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamPrompter"}));
        }
    }
}

TEST_F(LivePicturesTest, OnceKestraneHasGoneNothingWaitsForEver)
{
    link();
    const QList<int> ids = take(0);
    accept(ids[0], "pipe-main");
    sent();
    Boxes boxes;
    channel().handleEof(); // the open request is answered as closed
    settle();
    EXPECT_FALSE(window());
    EXPECT_FALSE(row(0).busy);
    EXPECT_FALSE(row(1).busy);
    EXPECT_TRUE(boxes.seen.empty());
    // No liveEnd is sent once the channel has closed.
    EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty());

    // Take-picture and Live act as without a channel.
    EXPECT_TRUE(take(0).isEmpty());
    EXPECT_FALSE(window());
    EXPECT_FALSE(row(0).busy);
    // With no channel, Live on row 2 starts nothing and its box goes back to the first entry.
    session->startLiveResult(2);
    EXPECT_TRUE(session->resLive.empty());
    EXPECT_EQ(row(2).modeBox->currentIndex(), 0);
    EXPECT_TRUE(requests(sent(), "live").isEmpty());
}

// Unlinked row 0 is accepted, then the channel closes and the frame wait runs out: the row is
// freed without asking for stills.
TEST_F(LivePicturesTest, AWindowWithoutFramesAfterKestraneWentAwayReleasesItsRows)
{
    const QList<int> ids = take(0);
    accept(ids[0], "nobody-main");
    channel().handleEof();
    sent();
    now += 4001;
    window()->tick();
    settle();
    EXPECT_FALSE(row(0).busy);
    EXPECT_TRUE(requests(sent(), "still").isEmpty());
}

} // namespace
