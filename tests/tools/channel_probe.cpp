// A stand-in tool for the host-channel tests: speaks over the channel like Tintrel, reports every callback
// as a log line "probe <event> <payload>", and takes its orders from host messages of type "probe":
//   {"cmd":"request","what":…,"payload":{…},"then":{command run inside the reply}}  logs "probe id <n>"
//   {"cmd":"apply","payload":{…}}                                                    logs "probe id <n>"
//   {"cmd":"log","level":…,"text":…}   {"cmd":"bye"}   {"cmd":"quit"}
// --on-close <command> runs that command when the host closes the connection; without it the probe quits
// then. Exits 3 when standard input is not usable, else 0.
#include "platform/StdStreams.h"
#include "runtime/Channel.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <memory>

namespace {

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class Probe {
public:
    Probe(orvik::Channel& channel, QJsonObject onClose) : m_channel(channel), m_onClose(std::move(onClose))
    {
        channel.onStart = [this](const QJsonObject& start) { say("start", compact(start)); };
        channel.onRefuse = [this](const QString& text) { say("refuse", text); };
        channel.onMessage = [this](const QJsonObject& message) {
            if (message.value("type").toString() == "probe")
                run(message);
            else
                say("message", compact(message));
        };
        channel.onClosed = [this] {
            say("closed", {});
            run(m_onClose.isEmpty() ? QJsonObject{{"cmd", "quit"}} : m_onClose);
        };
    }

private:
    void say(const QString& event, const QString& payload)
    {
        m_channel.log("info", payload.isEmpty() ? "probe " + event : "probe " + event + ' ' + payload);
    }

    // event with the id the callback was registered under and the message.
    orvik::Channel::Handler echo(const QString& event, std::shared_ptr<const int> id, QJsonObject then = {})
    {
        return [this, event, id, then](const QJsonObject& message) {
            say(event, QString::number(*id) + ' ' + compact(message));
            if (!then.isEmpty())
                run(then);
        };
    }

    void run(const QJsonObject& command)
    {
        const QString cmd = command.value("cmd").toString();
        const QJsonObject payload = command.value("payload").toObject();
        // The callbacks learn their id once the call that registers them has returned it.
        const auto id = std::make_shared<int>(0);
        if (cmd == "request") {
            *id = m_channel.request(command.value("what").toString(), payload,
                                    echo("reply", id, command.value("then").toObject()), echo("progress", id));
            say("id", QString::number(*id));
        } else if (cmd == "apply") {
            *id = m_channel.apply(payload, echo("applied", id));
            say("id", QString::number(*id));
        } else if (cmd == "log") {
            m_channel.log(command.value("level").toString(), command.value("text").toString());
        } else if (cmd == "bye") {
            m_channel.bye();
        } else if (cmd == "quit") {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

    orvik::Channel& m_channel;
    const QJsonObject m_onClose;
};

} // namespace

int main(int argc, char** argv)
{
    platform::prepareStandardStreams();
    QCoreApplication app(argc, argv);
    QJsonObject onClose;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--on-close");
    if (at >= 0 && at + 1 < args.size())
        onClose = QJsonDocument::fromJson(args[at + 1].toUtf8()).object();

    auto* channel = new orvik::Channel("Tintrel", "0.6 alpha");
    if (!channel->connected) {
        delete channel;
        return 3;
    }
    Probe probe(*channel, onClose);
    app.exec();
    delete channel;
    return 0;
}
