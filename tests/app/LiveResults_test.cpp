/*
 * Checks how a session's rows go "Live": a live request per camera, a ResLive entry per answered
 * stream, frames drawn through the row's LUT, and the ways a live result ends. The ways it ends
 * are a mode change, a new live row, a link toggle, a new context, time-outs, refusals and the
 * session's end. goLive picks Live the way the user does and gathers the ids of the "live"
 * requests that went out. accept or refuse answers those ids, and frame feeds a picture and then
 * ticks the session's timer. Outgoing messages are read through sent(), filtered by logs() and
 * cams(). The tests call sent() on its own to drop what went out earlier, so the next check sees
 * only new messages.
 */
#include "app/live/ResLive.h"
#include "app/support/Boxes.h"
#include "app/support/LiveFixture.h"
#include "kit/IconButton.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Frames are 64×36; the live image comes out at half that size, 32×18.
constexpr int kW = 64, kH = 36;
// Video-range luma values for white and black.
constexpr std::uint8_t kWhiteY = 235, kBlackY = 16;

// A frame whose left half is white and right half black.
std::vector<std::uint8_t> halfWhite()
{
    // flatNv12 gives the luma plane first, kW*kH bytes, so y*kW+x writes luma only and leaves the
    // chroma as it was made.
    std::vector<std::uint8_t> frame = flatNv12(kW, kH, kBlackY);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 2; ++x)
            frame[std::size_t(y) * kW + x] = kWhiteY;
    return frame;
}

class LiveResultsTest : public LiveFixture {
protected:
    // Chooses "Live" for the row as the user does; the ids of the live requests sent.
    QList<int> goLive(int r)
    {
        // Index 1 of the mode box is Live; the box is set and resultMode is called, so both the
        // widget and the session agree.
        row(r).modeBox->setCurrentIndex(1);
        session->resultMode(r, true);
        QList<int> ids;
        // Only "live" requests count; an empty list means the session refused to start anything.
        for (const QJsonObject& o : requests(sent(), "live"))
            ids << o.value("id").toInt();
        return ids;
    }
    // at() throws when there is no k-th live result, so a wrong count fails loudly instead of
    // reading garbage.
    ResLive& live(int k) { return *session->resLive.at(k); }
    // A result counts as shown when the menu holds Menu::Shown{r, true}.
    bool shown(int r) const { return session->menu->shown.contains(Menu::Shown{r, true}); }
    // One new frame, then the timer's tick.
    void frame(FrameServer& server, const std::vector<std::uint8_t>& nv12)
    {
        // Only live(0)'s receiver is fed, so these tests keep the row under test in the first
        // slot.
        feed(server, live(0).receiver, nv12, kW, kH);
        session->liveResultTick();
    }
};

TEST_F(LiveResultsTest, LiveSnapsBackToStillImageWhenItCannotStart)
{
    struct Case {
        const char* what;
        std::function<void()> before;
    } const cases[] = {
        {"a row without camera", [&] { row(2).camId.clear(); }},
        {"a busy row", [&] { row(2).busy = true; }},
        {"while a capture window is open",
         [&] {
             // The capture window is opened first; sent() drops its messages so they are not
             // counted as the row's live requests.
             session->takeLivePicture(0);
             sent();
         }},
    };
    for (const Case& c : cases) {
        c.before();
        EXPECT_TRUE(goLive(2).isEmpty()) << c.what;
        EXPECT_EQ(row(2).modeBox->currentIndex(), 0) << c.what;
        EXPECT_FALSE(row(2).liveResult) << c.what;
        EXPECT_TRUE(session->resLive.empty()) << c.what;
        // Each case breaks row 2 in one way, so camera and busy flag are put back before the next
        // case.
        row(2).camId = "CamSide";
        row(2).busy = false;
    }
}

TEST_F(LiveResultsTest, ALinkedRowGoesLiveWithItsPartnerAndBothResultsAreShown)
{
    row(0).linked = row(1).linked = true;
    const QList<int> ids = goLive(0);
    // Two ids, one per camera of the linked pair.
    ASSERT_EQ(ids.size(), 2);
    ASSERT_EQ(session->resLive.size(), 2u);
    EXPECT_EQ(live(0).cam, "CamMain");
    EXPECT_EQ(live(1).cam, "CamPrompter");
    EXPECT_EQ(live(1).row, 1);
    EXPECT_TRUE(session->liveTimer.isActive());
    // The live timer ticks every 66 ms.
    EXPECT_EQ(session->liveTimer.interval(), 66);
    for (int r : {0, 1}) {
        EXPECT_TRUE(row(r).liveResult) << r;
        EXPECT_EQ(row(r).modeBox->currentIndex(), 1) << r;
    }
    accept(ids[0], "p-main");
    // The third argument marks the stream as starting while OBS starts, which adds "(OBS
    // starting)" to the log and sets live(1).starting.
    accept(ids[1], "p-prompter", true);
    EXPECT_EQ(logs(sent()), QStringList({"info: Tintrel: live result CamMain via p-main",
                                         "info: Tintrel: live result CamPrompter via p-prompter (OBS starting)"}));
    for (int r : {0, 1}) {
        EXPECT_TRUE(shown(r)) << r;
        EXPECT_TRUE(row(r).resultEye->isChecked()) << r;
    }
    EXPECT_TRUE(live(1).starting);
}

TEST_F(LiveResultsTest, ANewLiveRowEndsTheOneBefore)
{
    const QList<int> ids = goLive(0);
    accept(ids[0], "p-main");
    sent();
    // Only one live row at a time: going live on row 2 replaces the first entry, so slot 0 now
    // holds CamSide and row 0 drops back to Still image.
    ASSERT_EQ(goLive(2).size(), 1);
    ASSERT_EQ(session->resLive.size(), 1u);
    EXPECT_EQ(live(0).cam, "CamSide");
    EXPECT_EQ(row(0).modeBox->currentIndex(), 0);
    EXPECT_FALSE(row(0).liveResult);
    EXPECT_TRUE(row(2).liveResult);
    // The earlier answer went out with the sent requests; look at the ones since.
    session->stopLiveResults(true);
    const QList<QJsonObject> out = sent();
    EXPECT_EQ(logs(out), QStringList({"info: Tintrel: live result CamSide ended"}));
}

TEST_F(LiveResultsTest, StillImageTakesAResultWithoutPictureOutOfTheView)
{
    // Runs once without a still picture and once with one, to show that only a row without a
    // picture loses its result from the view.
    for (bool picture : {false, true}) {
        if (picture) {
            row(0).display = QImage(16, 9, QImage::Format_RGB32);
            // The menu is rebuilt so it sees the new display image.
            menu().rebuild();
        }
        const QList<int> ids = goLive(0);
        accept(ids[0], "p-main");
        ASSERT_TRUE(shown(0)) << picture;
        row(0).modeBox->setCurrentIndex(0);
        session->resultMode(0, false);
        // Going back to Still image after an answered request sends one liveEnd for the row's
        // camera and stops the timer.
        EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamMain"})) << picture;
        EXPECT_TRUE(session->resLive.empty());
        EXPECT_FALSE(session->liveTimer.isActive());
        EXPECT_EQ(shown(0), picture) << picture;
        EXPECT_EQ(row(0).resultEye->isChecked(), picture) << picture;
        EXPECT_EQ(row(0).resultEye->isEnabled(), picture) << picture;
    }
}

TEST_F(LiveResultsTest, FramesGoThroughTheRowsLutTurnedWithTheRow)
{
    FrameServer server("p-main");
    const QList<int> ids = goLive(0);
    accept(ids[0], "p-main");
    frame(server, halfWhite());
    QImage image = live(0).image;
    ASSERT_EQ(image.size(), QSize(kW / 2, kH / 2)) << "at half size";
    // (2,2) lies in the white left half and (width-3, 2) in the black right half of the
    // 32-pixel-wide image.
    EXPECT_GT(qGray(image.pixel(2, 2)), 240);
    EXPECT_LT(qGray(image.pixel(image.width() - 3, 2)), 15);

    // Without a change the baked LUT is kept; a new gain bakes it again.
    const float* baked = live(0).lut.data.data();
    frame(server, halfWhite());
    EXPECT_EQ(live(0).lut.data.data(), baked);
    // A lower gain must bake a new table and darken white below 200.
    row(0).gain = 50;
    frame(server, halfWhite());
    EXPECT_NE(live(0).lut.data.data(), baked);
    EXPECT_LT(qGray(live(0).image.pixel(2, 2)), 200);

    row(0).gain = 100;
    // Turned by 180°, the white left half lands on the right.
    row(0).rotated = true;
    frame(server, halfWhite());
    image = live(0).image;
    EXPECT_LT(qGray(image.pixel(2, 2)), 15) << "turned by 180 degrees";
    EXPECT_GT(qGray(image.pixel(image.width() - 3, 2)), 240);

    // On the Auto-LUT page frames are taken but not shown.
    menu().autoRow = 1;
    const std::uint64_t seen = live(0).lastSeq;
    frame(server, flatNv12(kW, kH, kBlackY));
    EXPECT_GT(live(0).lastSeq, seen);
    EXPECT_LT(qGray(live(0).image.pixel(2, 2)), 15) << "still the picture before";
    // Put back so later tests see no Auto-LUT page.
    menu().autoRow = -1;
}

TEST_F(LiveResultsTest, TheLiveTileShowsOnlyForItsCameraAndANewContextEndsTheLiveResults)
{
    LutView& view = session->view;
    FrameServer server("p-main");
    const QList<int> ids = goLive(0);
    accept(ids[0], "p-main");
    // The tile only appears once a frame has arrived.
    EXPECT_TRUE(view.imageRects().isEmpty()) << "no frame yet";
    frame(server, halfWhite());
    ASSERT_EQ(view.imageRects().size(), 1);
    const QImage shot = view.grab().toImage();
    const QRect shown = view.imageRects()[0];
    // imageRects are in global coordinates, so they are mapped back to the view before reading the
    // grabbed picture.
    EXPECT_GT(qGray(shot.pixel(view.mapFromGlobal(shown.topLeft() + QPoint(5, 5)))), 240);
    EXPECT_LT(qGray(shot.pixel(view.mapFromGlobal(shown.topRight() + QPoint(-5, 5)))), 15);

    row(0).camId = "CamOther"; // the row holds another camera now
    session->refreshView();
    EXPECT_TRUE(view.imageRects().isEmpty());
    row(0).camId = "CamMain";
    // The camera is put back and the messages so far are dropped, so only the context's effects
    // are checked.
    sent();

    // A context with a new camera list ends every live result, sends liveEnd for CamMain and gives
    // row 0 the new camera.
    runtime.onContext({{"cams", QJsonArray{QJsonObject{{"id", "CamNew"}}}}, {"stillsAllowed", true}});
    EXPECT_TRUE(session->resLive.empty());
    EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamMain"}));
    EXPECT_EQ(row(0).camId, "CamNew");
    EXPECT_FALSE(row(0).liveResult);
}

TEST_F(LiveResultsTest, ALateAnswerIsEndedUnlessALiveResultOfItsCameraWaitsForKestrane)
{
    // Live on row 0, then Still image before Kestrane answers, then maybe Live again; then the late answer.
    struct Case {
        const char* what;
        int again;             // the row chosen Live again, or -1
        bool newAnsweredFirst; // Kestrane answers the new request before the late one
        QStringList lateEnd;   // what the late answer ends
    } const cases[] = {
        {"stopped", -1, false, {"CamMain"}},
        {"the same row live again", 0, false, {}},
        {"the same row live again, answers the other way round", 0, true, {}},
        {"another camera live since", 2, false, {"CamMain"}},
    };
    for (const Case& c : cases) {
        // The new request is answered with "p-new", so frames come only from this server.
        FrameServer server("p-new");
        const QList<int> old = goLive(0);
        ASSERT_EQ(old.size(), 1) << c.what;
        row(0).modeBox->setCurrentIndex(0);
        session->resultMode(0, false);
        // No liveEnd goes out for a request Kestrane has not answered yet.
        EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty()) << c.what << ": Kestrane has not started it yet";
        const QList<int> again = c.again >= 0 ? goLive(c.again) : QList<int>();
        if (c.newAnsweredFirst)
            accept(again[0], "p-new");
        // The old request's answer comes last in the case list. It is ended unless a live result
        // of the same camera is waiting, and then it never takes over that result.
        accept(old[0], "p-old");
        EXPECT_EQ(cams(sent(), "liveEnd"), c.lateEnd) << c.what;
        if (c.again < 0) {
            EXPECT_TRUE(session->resLive.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(session->resLive.size(), 1u) << c.what;
        // Running only if the new request was already answered; the late "p-old" answer must not
        // start it.
        EXPECT_EQ(live(0).running, c.newAnsweredFirst) << c.what << ": the late answer is not the new one's";
        if (!c.newAnsweredFirst)
            accept(again[0], "p-new");
        EXPECT_TRUE(live(0).running) << c.what;
        frame(server, halfWhite());
        EXPECT_FALSE(live(0).image.isNull()) << c.what;
        EXPECT_EQ(session->view.imageRects().size(), 1) << c.what << ": the live picture shows";
        EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty()) << c.what;
        // The operator ends it: now Kestrane's live picture ends.
        row(c.again).modeBox->setCurrentIndex(0);
        session->resultMode(c.again, false);
        // Once the new one runs, ending it sends liveEnd for that row's camera.
        EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({row(c.again).camId})) << c.what;
        EXPECT_TRUE(session->resLive.empty()) << c.what;
    }
}

TEST_F(LiveResultsTest, ASessionGoingAwayEndsItsLiveResultsSilently)
{
    // On quitting, Kestrane has had its "bye" before the session goes: it must hear nothing after it.
    FrameServer server("p-main");
    const QList<int> ids = goLive(0);
    accept(ids[0], "p-main");
    frame(server, halfWhite());
    sent();
    // Destroying the session must send nothing; a failure prints the first message, or an empty
    // object when there is none.
    session.reset();
    const QList<QJsonObject> out = sent();
    EXPECT_TRUE(out.isEmpty()) << QJsonDocument(out.value(0)).toJson(QJsonDocument::Compact).toStdString();
}

TEST_F(LiveResultsTest, TogglingTheLinkEndsTheLiveResults)
{
    const QList<int> ids = goLive(0);
    accept(ids[0], "p-main");
    sent();
    ASSERT_FALSE(menu().links.isEmpty());
    // The first link button toggles the link between CamMain and CamPrompter and ends the live
    // result on the way.
    menu().links[0].button->click();
    const QList<QJsonObject> out = sent();
    EXPECT_EQ(cams(out, "liveEnd"), QStringList({"CamMain"}));
    EXPECT_TRUE(logs(out).contains("info: Tintrel: CamMain and CamPrompter linked"));
    EXPECT_TRUE(session->resLive.empty());
}

TEST_F(LiveResultsTest, WithoutPicturesInTimeEveryLiveResultEnds)
{
    // Each case sets how far the stream gets and the time it may go without a picture; one
    // millisecond later it must end.
    struct Case {
        const char* what;
        bool accepted;
        bool starting;
        bool frames;
        qint64 limit;
    } const cases[] = {
        {"Kestrane names no pipe", false, false, false, 20000},
        {"the pipe delivers nothing", true, false, false, 4000},
        {"the pipe delivers nothing while OBS starts", true, true, false, 20000},
        {"the frames stop", true, false, true, 5000},
    };
    for (const Case& c : cases) {
        FrameServer server("p-main");
        const QList<int> ids = goLive(0);
        if (c.accepted) {
            now += 300; // the time-outs count from the answer
            accept(ids[0], "p-main", c.starting);
        }
        if (c.frames)
            frame(server, halfWhite());
        sent();
        // At exactly the limit the live result survives; the next tick, 1 ms later, ends it with a
        // warning, a message box and Still image.
        now += c.limit;
        session->liveResultTick();
        EXPECT_EQ(session->resLive.size(), 1u) << c.what << ": at the limit";
        now += 1;
        // Boxes collects the message boxes opened from here on.
        Boxes boxes;
        session->liveResultTick();
        settle();
        EXPECT_TRUE(session->resLive.empty()) << c.what;
        const QList<QJsonObject> out = sent();
        EXPECT_EQ(logs(out).value(0), "warn: Tintrel: live result CamMain -- no picture") << c.what;
        // liveEnd is only sent for a stream Kestrane accepted; a request without an answer has
        // nothing to end.
        EXPECT_EQ(cams(out, "liveEnd"), c.accepted ? QStringList({"CamMain"}) : QStringList()) << c.what;
        ASSERT_EQ(boxes.seen.size(), 1u) << c.what;
        EXPECT_EQ(boxes.seen[0].title, "Live picture");
        EXPECT_EQ(boxes.seen[0].text, "No live picture from CamMain.");
        EXPECT_EQ(row(0).modeBox->currentIndex(), 0) << c.what;
    }
}

TEST_F(LiveResultsTest, ARefusalEndsThePartnerButNotTheRefusingCamera)
{
    row(0).linked = row(1).linked = true;
    QList<int> ids = goLive(0);
    accept(ids[1], "p-prompter");
    sent();
    Boxes boxes;
    // Refusing CamMain's request ends the accepted partner with liveEnd, and sends none for
    // CamMain, which never started.
    refuse(ids[0], "camera busy");
    settle();
    EXPECT_EQ(cams(sent(), "liveEnd"), QStringList({"CamPrompter"}));
    EXPECT_TRUE(session->resLive.empty());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "The live picture is not possible:\ncamera busy");

    // Once Kestrane has gone, its closing answers end the live results quietly.
    ids = goLive(0);
    accept(ids[1], "p-prompter");
    sent();
    // After end of file on the channel, the pending answers end the live results without liveEnd
    // and without another box.
    channel().handleEof();
    settle();
    EXPECT_TRUE(session->resLive.empty());
    EXPECT_TRUE(cams(sent(), "liveEnd").isEmpty());
    EXPECT_EQ(boxes.seen.size(), 1u);
}

} // namespace
