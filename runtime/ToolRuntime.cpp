/*
 * Runs a tool's start-up and keeps its settings. The constructor loads the settings file and picks
 * a language: the file's own, then Kestrane's when running inside it, then the system's. It
 * finishes a move when started with --after-move, and with --integrated it opens a Channel whose
 * start, refusal and close events pass through deliver. Those events wait in m_held until the
 * zero-delay timer set in show runs releaseHeld. wire ties the settings panel's and shell's hooks
 * to saveSettings, which writes the whole settings object back. earlyCommandLine answers
 * --version, --install-into and --export before any application object exists.
 */
#include "runtime/ToolRuntime.h"

#include "kit/Localize.h"
#include "kit/MessageBox.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "kit/ToolShell.h"
#include "kit/Widgets.h"
#include "platform/InstanceLock.h"
#include "platform/ProcessArgs.h"
#include "platform/SaveFile.h"
#include "platform/UiLanguage.h"
#include "runtime/Channel.h"
#include "runtime/MoveToKestrane.h"
#include "runtime/ProgramCopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace orvik {

namespace {

// How long show waits for Kestrane's start message before placing the windows without it.
constexpr int kStartWaitMs = 3000;
// Delay between placing a standalone tool's windows and offering the move into Kestrane.
constexpr int kMoveOfferDelayMs = 300;

// A missing file or invalid JSON gives an empty object, so every lookup made on the result falls
// back to its default.
QJsonObject readObject(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The language Kestrane's settings in folder name; -1 when they name none.
int hostLanguage(const QString& folder)
{
    // Reads "Config"."Language" from Kestrane.json; any level that is missing gives an empty code.
    const QJsonObject config = readObject(folder + QStringLiteral("/Kestrane.json")).value("Config").toObject();
    return langFromCode(config.value("Language").toString());
}

// English (1) is the fallback both for an empty platform language and for any language other than
// German (0) or French (2).
int systemLanguage()
{
    const QString code = platform::uiLanguage();
    if (code.isEmpty())
        return 1;
    const QLocale::Language language = QLocale(code).language();
    return language == QLocale::German ? 0 : language == QLocale::French ? 2 : 1;
}

// A monitor counted from 1 becomes an index from 0; any int, however small, stays in range.
int monitorIndex(const QJsonValue& value)
{
    // Example: a stored 1 or a missing value gives 0, and 3 gives 2. 0, -5 and INT_MIN give 0,
    // because the subtraction is done in qint64 and cannot overflow.
    return int(std::max<qint64>(qint64(value.toInt(1)) - 1, 0));
}

int sizeLevel(const QJsonValue& value)
{
    // A missing or non-integer value gives 1, 7 gives 2, and -3 gives 0.
    return std::clamp(value.toInt(1), 0, 2);
}

} // namespace

ToolRuntime::ToolRuntime(const ToolInfo& toolInfo) : info(toolInfo)
{
    setToolInfo(info);
    // Settings are loaded before the language is set and before the shared g_level takes the
    // stored menu size.
    loadSettings();
    setLanguage(lang);
    g_level = menuSize;

    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--after-move")))
        afterMove(args, nullptr);
    // Without --integrated, channel stays null, and everything else treats the tool as standalone.
    if (!args.contains(QStringLiteral("--integrated")))
        return;
    channel = std::make_unique<Channel>(info.name, info.version);
    // A channel that failed to connect is dropped, so a null channel is the only sign that there
    // is no host.
    if (!channel->connected) {
        channel.reset();
        return;
    }
    // Each handler goes through deliver, so no event runs before show has armed releaseHeld.
    channel->onStart = [this](const QJsonObject& start) { deliver([this, start] { applyStart(start); }); };
    channel->onRefuse = [this](const QString& text) { deliver([this, text] { handleRefusal(text); }); };
    channel->onClosed = [this] { deliver([this] { handleHostClosed(); }); };
    // m_context ends this connection with the runtime; bye is sent only while a channel exists.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_context, [this] {
        if (channel)
            channel->bye();
    });
}

ToolRuntime::~ToolRuntime() = default;

// The language comes from the settings file first, then from Kestrane's settings when running
// inside it, then from the system. A value below zero means "not found yet" at each step.
void ToolRuntime::loadSettings()
{
    settings = readObject(settingsPath());
    lang = langFromCode(settings.value("lang").toString());
    if (lang < 0 && insideKestrane())
        lang = hostLanguage(toolRoot());
    if (lang < 0)
        lang = systemLanguage();
    monitor = monitorIndex(settings.value("monitor"));
    menuSize = sizeLevel(settings.value("menuSize"));
    noMoveAsk = settings.value("noMoveAsk").toBool(false);
}

void ToolRuntime::saveSettings()
{
    settings.insert("lang", langCode(lang));
    // Stored 1-based: a monitor index of 0 is written as 1, which monitorIndex turns back into 0.
    settings.insert("monitor", qint64(monitor) + 1);
    settings.insert("menuSize", menuSize);
    settings.insert("noMoveAsk", noMoveAsk);

    const QString path = settingsPath();
    // The settings folder may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       platform::writeWhole(file, QJsonDocument(settings).toJson(QJsonDocument::Indented));
    // A failed save warns only once per process; later failures stay silent.
    static bool warned = false;
    if (saved || warned)
        return;
    warned = true;
    warn(dialogParent, info.name,
         L("Could not save:\n%1\nIs the folder write-protected? The change only lasts until the program is "
           "closed.")
             .arg(QDir::toNativeSeparators(path)));
}

// The root is made absolute, cleaned and lower-cased, so different spellings of the same folder
// share a lock. The result looks like "Orvik.<tool>.<16 hex digits>".
QString instanceLockName(const QString& toolName, const QString& root)
{
    const QByteArray key = QDir::cleanPath(QFileInfo(root).absoluteFilePath()).toLower().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("Orvik.%1.%2").arg(toolName, QString::fromLatin1(hash));
}

bool ToolRuntime::claimSingleInstance()
{
    // A lock that cannot be made lets the tool run: better two copies than none.
    if (platform::holdNamedLock(instanceLockName(info.name, toolRoot())) != platform::LockResult::HeldByOther)
        return true;
    // The box has no parent and stays on top, because it is shown before any of the tool's
    // windows.
    QMessageBox box(QMessageBox::Information, info.name,
                    L("%1 is already open. Please use the open window or close it first.").arg(info.name),
                    QMessageBox::Ok, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    box.setStyleSheet(QString::fromLatin1(kMessageBoxStyle));
    box.button(QMessageBox::Ok)->setText(L("OK"));
    runBox(box);
    return false;
}

void ToolRuntime::wire(ToolShell* toolShell, SettingsPanel* settingsPanel)
{
    shell = toolShell;
    panel = settingsPanel;
    if (panel) {
        panel->setLanguage(lang);
        panel->setLevel(menuSize);
        // With a channel, the language comes from Kestrane's start message, so the panel cannot
        // change it.
        panel->setLanguageEnabled(!channel);
        const QString root = kestraneRoot();
        // The move is offered only when standalone, when a Kestrane root is found, when the tool
        // is not running from it, and when integratedIn(root) is false. The tick shows whether
        // asking is still on.
        panel->setMoveOption(!channel && !root.isEmpty() && !insideKestrane() && !integratedIn(root), !noMoveAsk);
        panel->onMoveOption = [this](bool ticked) {
            noMoveAsk = !ticked;
            saveSettings();
        };
        // Any hook the application set earlier is kept and called instead of setLanguage. The
        // panel is then relocalized and the choice saved.
        panel->onLanguage = [this, appHook = panel->onLanguage](int index) {
            if (appHook)
                appHook(index);
            else
                setLanguage(index);
            lang = index;
            panel->relocalize();
            saveSettings();
        };
    }
    if (shell) {
        // Both values are read back from the shell and the shared g_level after the shell changed
        // them.
        shell->onSettingsChanged = [this] {
            menuSize = g_level;
            monitor = shell->monitor;
            saveSettings();
        };
    }
}

void ToolRuntime::show(ToolShell* toolShell, QWidget* parent)
{
    if (!shell)
        shell = toolShell;
    dialogParent = parent;
    if (channel) {
        // With a channel, placing waits for the start message. If none has placed the windows
        // after kStartWaitMs, they are placed here.
        QTimer::singleShot(kStartWaitMs, &m_context, [this] {
            if (!placed)
                place();
        });
    } else {
        place();
        QTimer::singleShot(kMoveOfferDelayMs, &m_context, [this] { offerMoveOnce(); });
    }
    // The zero-delay timer fires only once the main event loop runs, which is when held Kestrane
    // events may be handled.
    QTimer::singleShot(0, &m_context, [this] { releaseHeld(); });
}

void ToolRuntime::offerMoveOnce()
{
    bool dontAsk = noMoveAsk;
    // offerMove returns true once the tool has moved; this copy then quits.
    if (offerMove(dialogParent, &dontAsk)) {
        QCoreApplication::quit();
        return;
    }
    // Settings are written only when the dialog's "don't ask" box changed the stored choice.
    if (dontAsk == noMoveAsk)
        return;
    noMoveAsk = dontAsk;
    saveSettings();
    if (panel)
        panel->setMoveOption(true, false);
}

void ToolRuntime::place()
{
    if (!shell)
        return;
    placed = true;
    // A start message may have changed menuSize since g_level was set, so both the shared level
    // and the panel are synced before placing.
    g_level = menuSize;
    if (panel)
        panel->setLevel(menuSize);
    shell->placeOnScreen(monitor);
}

void ToolRuntime::applyStart(const QJsonObject& start)
{
    // An absent or unknown language code gives -1, which leaves the language unchanged.
    const int code = langFromCode(start.value("lang").toString());
    if (start.contains("monitor"))
        monitor = monitorIndex(start.value("monitor"));
    if (start.contains("menuSize"))
        menuSize = sizeLevel(start.value("menuSize"));
    if (code >= 0) {
        lang = code;
        if (panel)
            panel->setLanguage(code);
        if (code != g_lang) {
            // Once placed, the change goes through the panel's hook, so the application's own
            // handling runs too. Before that, only the language and the panel are updated.
            if (placed && panel && panel->onLanguage) {
                panel->onLanguage(code);
            } else {
                setLanguage(code);
                if (panel)
                    panel->relocalize();
            }
        }
    }
    if (!placed) {
        place();
    } else if (shell) {
        // A size change reports the shell's current monitor back through onSettingsChanged.
        const int wanted = monitor;
        shell->setLevel(menuSize);
        monitor = wanted;
        if (monitor != shell->monitor) {
            shell->placeOnScreen(monitor);
            if (shell->onViewChanged)
                shell->onViewChanged();
        }
    }
    // Saved even without changes, so values from Kestrane persist for a later standalone start.
    saveSettings();
    if (onContext)
        onContext(start.value("context").toObject());
}

void ToolRuntime::handleRefusal(const QString& text)
{
    // Marked first so the end of input that follows a refusal does not ask onHostClosed.
    refused = true;
    warn(dialogParent, info.name, text);
    QCoreApplication::quit();
}

void ToolRuntime::handleHostClosed()
{
    if (refused)
        return;
    // The hook may keep the tool running by returning false.
    if (onHostClosed && !onHostClosed())
        return;
    QCoreApplication::quit();
}

void ToolRuntime::deliver(std::function<void()> event)
{
    // An event also queues while earlier ones wait, so arrival order is kept.
    if (!m_ready || !m_held.empty()) {
        m_held.push_back(std::move(event));
        return;
    }
    event();
}

// m_ready is set before draining. An event may show a box whose nested loop delivers more events;
// these join the queue and run in this loop.
void ToolRuntime::releaseHeld()
{
    m_ready = true;
    while (!m_held.empty()) {
        const std::function<void()> event = std::move(m_held.front());
        m_held.pop_front();
        event();
    }
}

namespace {

// Switches that make the caller's working folder this program's.
const char* const kPathSwitches[] = {"--convert", "--measure", "--align", "--pan", "--export", "--install-into"};

// The argument after the first occurrence of a switch; absent without the switch, empty when it is last.
std::optional<QString> argumentAfter(const QStringList& args, const QString& name)
{
    // Example: with ["--export"] the result is an empty string, and with no "--export" at all it
    // is nullopt.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return std::nullopt;
    return at + 1 < args.size() ? args.at(at + 1) : QString();
}

// Changes folder only when a path switch is present and the variable names an existing folder, so
// relative paths given by Kestrane's caller resolve where that caller ran.
void followCallerFolder(const QStringList& args)
{
    const bool pathSwitch = std::any_of(std::begin(kPathSwitches), std::end(kPathSwitches),
                                        [&](const char* s) { return args.contains(QLatin1String(s)); });
    const QString callerCwd = qEnvironmentVariable("KESTRANE_CALLER_CWD");
    if (pathSwitch && !callerCwd.isEmpty() && QFileInfo(callerCwd).isDir())
        QDir::setCurrent(callerCwd);
}

int messageLanguage(const QStringList& args)
{
    // The --install-into target wins. Without it, the tool root is used only when running inside
    // Kestrane.
    const QString folder =
        argumentAfter(args, QStringLiteral("--install-into")).value_or(insideKestrane() ? toolRoot() : QString());
    // A blank folder, including a blank --install-into argument, gives English.
    if (folder.trimmed().isEmpty())
        return 1;
    const int lang = hostLanguage(clean(folder));
    return lang >= 0 ? lang : 1;
}

} // namespace

int earlyCommandLine(const ToolInfo& info)
{
    setToolInfo(info);
    const QStringList args = platform::processArguments();
    followCallerFolder(args);
    // The language is set before anything is printed, so error texts from L are translated.
    setLanguage(messageLanguage(args));

    if (args.contains(QStringLiteral("--version"))) {
        writeStdoutLine(info.version.toUtf8());
        return 0;
    }
    const std::optional<QString> install = argumentAfter(args, QStringLiteral("--install-into"));
    const std::optional<QString> exportTo = argumentAfter(args, QStringLiteral("--export"));
    // -1 tells main to go on with the normal start-up.
    if (!install && !exportTo)
        return -1;
    // When both switches are given, --install-into wins.
    const QString target = install ? *install : *exportTo;
    QString error;
    if (target.trimmed().isEmpty())
        error = L("No target folder given.");
    else if (install ? installInto(target, &error) : exportTool(target, &error))
        return 0;
    // simplified folds a multi-line error into one line on standard output; the process then exits
    // with 1.
    writeStdoutLine(error.simplified().toUtf8());
    return 1;
}

} // namespace orvik
