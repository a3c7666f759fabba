#pragma once
// A session of an integrated run in process, with Kestrane's ends of the channel held by the test: three host
// cameras (CamMain and its partner CamPrompter, CamSide), a clock the test moves, and helpers that answer the
// tool's requests as Kestrane would.

#include "app/live/LiveWindow.h"
#include "app/live/Stopwatch.h"
#include "app/support/FrameServer.h"
#include "app/support/HostOutput.h"
#include "app/support/Workflow.h"
#include "runtime/Channel.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QThread>

#include <functional>

class LiveFixture : public WorkflowTest {
protected:
    void SetUp() override
    {
        Stopwatch::s_clock = [this] { return now; };
        // Before the session, which takes Kestrane's events from the channel it finds.
        runtime.channel = std::make_unique<orvik::Channel>("Tintrel", "0.6 alpha");
        WorkflowTest::SetUp();
        Menu& m = *session->menu;
        m.integrated = true;
        m.stillsAllowed = true;
        m.rowCount = 3;
        const char* cams[][2] = {{"CamMain", "Main"}, {"CamPrompter", "Prompter"}, {"CamSide", "Side"}};
        for (int i = 0; i < 3; ++i) {
            m.rows[i].camId = cams[i][0];
            m.rows[i].name = cams[i][1];
        }
        m.rebuild();
        output.sent();
    }
    void TearDown() override
    {
        WorkflowTest::TearDown();
        runtime.channel.reset();
        output.sent();
        Stopwatch::s_clock = m_clock;
    }

    orvik::Channel& channel() { return *runtime.channel; }

    // What the tool sent since the last look.
    QList<QJsonObject> sent() { return output.sent(); }
    static QList<QJsonObject> requests(const QList<QJsonObject>& lines, const QString& what)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& o : lines)
            if (o.value("type") == "request" && o.value("what") == what)
                found << o;
        return found;
    }
    static QStringList cams(const QList<QJsonObject>& lines, const QString& what)
    {
        QStringList found;
        for (const QJsonObject& o : requests(lines, what))
            found << o.value("cam").toString();
        return found;
    }
    static QStringList logs(const QList<QJsonObject>& lines)
    {
        QStringList found;
        for (const QJsonObject& o : lines)
            if (o.value("type") == "log")
                found << o.value("level").toString() + ": " + o.value("text").toString();
        return found;
    }

    // Kestrane's message of this type for request id with these keys.
    void reply(int id, QJsonObject fields, const char* type = "reply")
    {
        fields["type"] = type;
        fields["id"] = id;
        channel().handleLine(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    }
    void accept(int id, const QString& pipe, bool starting = false)
    {
        reply(id, {{"ok", true}, {"text", ""}, {"pipe", pipe}, {"starting", starting}});
    }
    void refuse(int id, const QString& text) { reply(id, {{"ok", false}, {"text", text}}); }

    static bool waitUntil(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return done();
    }
    // One frame into a receiver, published before this returns.
    static void feed(FrameServer& server, const orvik::BeamReceiver& receiver, const std::vector<std::uint8_t>& nv12,
                     int width, int height)
    {
        const std::uint64_t before = receiver.frames();
        ASSERT_TRUE(server.send(nv12, width, height));
        ASSERT_TRUE(waitUntil([&] { return receiver.frames() > before; }));
    }
    // Lets deferred work (message boxes, deletions) run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    qint64 now = 1000000;
    HostOutput output;

private:
    std::function<qint64()> m_clock = Stopwatch::s_clock;
};
