#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace orvik {

// Writes bytes as one line to standard output (a line feed is added when missing), whole even when the reader
// is slow. Nothing is written when standard output was closed at start; failures are not reported. Standard
// output belongs to the host channel and to the early command line alone.
void writeStdoutLine(const QByteArray& bytes);

// The JSON-lines connection to Kestrane over standard input and output: announces the tool, numbers the
// tool's requests and applies, routes every host message to its callback on the GUI thread, answers what is
// still open when the host goes away, and says goodbye. Lives on the GUI thread; a reader thread feeds it.
class Channel {
public:
    using Handler = std::function<void(const QJsonObject&)>;

    // One open request.
    struct Pending {
        Handler onReply;
        Handler onProgress;
    };

    // The state shared with the reader thread and every queued call in flight (defined in Channel.cpp).
    struct Shared;

    // Sends "hello"; starts the reader when standard input is usable (then connected is true).
    Channel(const QString& toolName, const QString& toolVersion);
    // Says "bye" when due, stops the reader and drops every open entry without calling it.
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Sends the payload as request `what` under a fresh id ("type", "id" and "what" replace the payload's own)
    // and returns the id. After the end of input it is still sent, and answered as closed on the next turn.
    int request(const QString& what, QJsonObject payload, Handler onReply = {}, Handler onProgress = {});
    // Sends the payload as an apply under a fresh id from the same counter; answered like request.
    int apply(QJsonObject payload, Handler onApplied = {});
    void log(const QString& level, const QString& text);
    // Sends "bye" once per channel; nothing is sent after it.
    void bye();

    // Called on the GUI thread by the reader's queued calls only.
    void handleLine(const QByteArray& line);
    void handleEof();

    std::function<void(const QJsonObject&)> onStart;
    std::function<void(const QString&)> onRefuse;
    std::function<void()> onClosed;
    std::function<void(const QJsonObject&)> onMessage;

    std::shared_ptr<Shared> shared; // null when standard input was not usable
    bool connected = false;         // the reader was started; stays true after the end of input
    bool byeSent = false;
    bool closed = false; // the end of input was handled
    QJsonObject startMsg;
    int nextId = 1;
    std::map<int, Pending> pending;
    std::map<int, Handler> applies;

private:
    void send(const QJsonObject& object);
    // Answers every open request, then every open apply, in id order, as refused by a closed connection.
    void answerAllClosed();
    void answerAllClosedLater();
};

} // namespace orvik
