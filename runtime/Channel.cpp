/*
 * Carries a line-based JSON exchange with the host over standard input and output. The constructor
 * writes a hello line and starts a reader thread that splits stdin into lines and queues each one
 * to the GUI thread. There handleLine dispatches it to the channel's callbacks. Requests and
 * applies get increasing ids, and their handlers wait in maps until a matching answer arrives or
 * the input ends, when each still waiting is answered with a failure. The thread and the channel
 * share a reference-counted Shared block whose running flag stops queued calls from reaching a
 * channel that is gone.
 */
#include "runtime/Channel.h"

#include "platform/StdStreams.h"
#include "platform/StopEvent.h"
#include "runtime/BuildInfo.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <atomic>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

namespace orvik {

namespace {

const QString kClosedText = QStringLiteral("Kestrane closed the connection");

// The failure answer given to every request or apply still waiting when the input ends or has
// already ended.
QJsonObject closedAnswer(const char* type, int id)
{
    return {{"type", QLatin1String(type)}, {"id", id}, {"ok", false}, {"text", kClosedText}};
}

} // namespace

struct Channel::Shared : std::enable_shared_from_this<Shared> {
    // Cleared by the destructor on the GUI thread, so a call queued earlier but run later finds it
    // false and never touches the destroyed owner.
    std::atomic<bool> running{true};
    Channel* owner = nullptr; // touched on the GUI thread only, and only while running
    int stdinHandle = -1;
    std::thread thread;
    platform::StopEvent cancel; // set to cancel the reader's pending read
    std::promise<void> ended;
    // Lets the destructor wait for the reader with a timeout, which join cannot do.
    std::future<void> endedFuture = ended.get_future();

    // Queues call(owner) on the GUI thread; it runs only while the channel still exists.
    void post(std::function<void(Channel&)> call)
    {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application there is no event loop to run the call, so it is dropped.
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self = shared_from_this(), call = std::move(call)] {
                if (self->running)
                    call(*self->owner);
            },
            Qt::QueuedConnection);
    }

    static void threadMain(std::shared_ptr<Shared> self)
    {
        self->run();
        // Set only once run has returned, so a ready future means the thread is about to end and
        // join will not block for long.
        self->ended.set_value();
    }

    void run();
    void postLine(QByteArray line);
};

void Channel::Shared::postLine(QByteArray line)
{
    // Lines ended by CR LF lose the CR.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty() || !running)
        return;
    post([line = std::move(line)](Channel& channel) { channel.handleLine(line); });
}

void Channel::Shared::run()
{
    QByteArray buffer;
    char block[4096];
    for (;;) {
        // A result of 0 or below ends reading; the unterminated rest of the buffer is still posted
        // below.
        const long n = platform::readOrStop(stdinHandle, block, sizeof block, cancel);
        if (n <= 0)
            break;
        // Only the new bytes are searched, so a long line costs linear time.
        qsizetype from = buffer.size();
        buffer.append(block, n);
        qsizetype start = 0;
        // With buffer "ab\ncd" the line "ab" is posted and "cd" kept; a later block "e\n" is
        // searched from offset 2 and posts "cde".
        for (qsizetype lf; (lf = buffer.indexOf('\n', from)) >= 0; from = start) {
            postLine(buffer.mid(start, lf - start));
            start = lf + 1;
        }
        buffer.remove(0, start);
        // The destructor cleared running: the thread stops without posting end of input.
        if (!running)
            return;
    }
    postLine(buffer);
    if (running)
        post([](Channel& channel) { channel.handleEof(); });
}

void writeStdoutLine(const QByteArray& bytes)
{
    static const int out = platform::standardOutput();
    if (out < 0)
        return;
    if (bytes.endsWith('\n')) {
        platform::writeFully(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return;
    }
    const QByteArray line = bytes + '\n';
    platform::writeFully(out, line.constData(), static_cast<std::size_t>(line.size()));
}

Channel::Channel(const QString& toolName, const QString& toolVersion)
{
    // The hello line is written even when there is no standard input to read.
    send({{"type", "hello"},
          {"tool", toolName},
          {"version", toolVersion},
          {"qt", builtQtVersion()},
          {"qtRuntime", QString::fromLatin1(qVersion())}});
    const int in = platform::standardInput();
    if (in < 0)
        return;
    shared = std::make_shared<Shared>();
    shared->owner = this;
    shared->stdinHandle = in;
    try {
        shared->thread = std::thread(&Shared::threadMain, shared);
    } catch (const std::system_error&) {
        // Without a reader the channel stays unconnected and is never told of end of input.
        shared.reset();
        return;
    }
    connected = true;
}

Channel::~Channel()
{
    // Bye is sent only while the host may still be reading.
    if (connected && !closed)
        bye();
    if (!shared)
        return;
    shared->running = false;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        // Set again on each attempt, since the reader may have been between reads the last time;
        // 50 tries of 10 ms bound the wait at about half a second.
        shared->cancel.set();
        ended = shared->endedFuture.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready;
    }
    // A reader that did not end keeps its own reference to the shared state; a joinable thread object
    // would end the process when destroyed.
    if (ended)
        shared->thread.join();
    else
        shared->thread.detach();
}

int Channel::request(const QString& what, QJsonObject payload, Handler onReply, Handler onProgress)
{
    const int id = nextId++;
    payload["type"] = "request";
    payload["id"] = id;
    payload["what"] = what;
    pending[id] = Pending{std::move(onReply), std::move(onProgress)};
    send(payload);
    // The handler is answered through the event loop, so the caller has the id before its callback
    // runs.
    if (closed)
        answerAllClosedLater();
    return id;
}

int Channel::apply(QJsonObject payload, Handler onApplied)
{
    const int id = nextId++;
    payload["type"] = "apply";
    payload["id"] = id;
    applies[id] = std::move(onApplied);
    send(payload);
    if (closed)
        answerAllClosedLater();
    return id;
}

void Channel::log(const QString& level, const QString& text)
{
    send({{"type", "log"}, {"level", level}, {"text", text}});
}

void Channel::bye()
{
    if (byeSent)
        return;
    send({{"type", "bye"}});
    byeSent = true;
}

void Channel::handleLine(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    // JSON text never holds a raw NUL, but the parser lets one pass inside a string.
    if (error.error != QJsonParseError::NoError || !document.isObject() || line.contains('\0')) {
        log("warn", "unreadable line from Kestrane: " + QString::fromUtf8(line.left(200)));
        return;
    }
    const QJsonObject message = document.object();
    const QString type = message.value("type").toString();
    const int id = message.value("id").toInt();
    if (type == "start") {
        startMsg = message;
        if (onStart)
            onStart(message);
    } else if (type == "refuse") {
        if (onRefuse)
            onRefuse(message.value("text").toString());
    } else if (type == "reply") {
        const auto it = pending.find(id);
        if (it == pending.end())
            return;
        // Taken out and erased before the call, so the callback may send new requests or close the
        // channel.
        const Handler onReply = std::move(it->second.onReply);
        pending.erase(it);
        if (onReply)
            onReply(message);
    } else if (type == "progress") {
        const auto it = pending.find(id);
        // A copy: the callback may open a nested event loop that answers and removes the request.
        const Handler onProgress = it == pending.end() ? Handler() : it->second.onProgress;
        if (onProgress)
            onProgress(message);
    } else if (type == "applied") {
        // An applied message without an id of 1 or more answers the oldest waiting apply, the
        // map's smallest id.
        const auto it = id >= 1 ? applies.find(id) : applies.begin();
        if (it == applies.end())
            return;
        const Handler onApplied = std::move(it->second);
        applies.erase(it);
        if (onApplied)
            onApplied(message);
    } else if (onMessage) {
        onMessage(message);
    }
}

void Channel::handleEof()
{
    if (closed)
        return;
    closed = true;
    answerAllClosed();
    if (onClosed)
        onClosed();
}

void Channel::answerAllClosed()
{
    // Both maps are emptied before any handler runs, so requests a handler sends go into the new
    // maps and are not answered here.
    const std::map<int, Pending> requests = std::exchange(pending, {});
    const std::map<int, Handler> taken = std::exchange(applies, {});
    for (const auto& [id, entry] : requests)
        if (entry.onReply)
            entry.onReply(closedAnswer("reply", id));
    for (const auto& [id, onApplied] : taken)
        if (onApplied)
            onApplied(closedAnswer("applied", id));
}

void Channel::answerAllClosedLater()
{
    if (shared)
        shared->post([](Channel& channel) { channel.answerAllClosed(); });
}

void Channel::send(const QJsonObject& object)
{
    // Nothing is written after bye, including further requests, applies and logs.
    if (byeSent)
        return; // "bye" is the last line Kestrane gets
    writeStdoutLine(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace orvik
