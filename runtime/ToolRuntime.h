#pragma once

#include "runtime/Install.h"

#include <QJsonObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class QWidget;

namespace orvik {

class Channel;
class SettingsPanel;
class ToolShell;

// Start-up and settings of a tool: reads and writes its settings file, finishes a move into Kestrane, talks to
// Kestrane when started by it, refuses a second instance and places the windows. main() keeps one on the
// stack, after the application object, for the whole run.
class ToolRuntime {
public:
    explicit ToolRuntime(const ToolInfo& info);
    ~ToolRuntime();
    ToolRuntime(const ToolRuntime&) = delete;
    ToolRuntime& operator=(const ToolRuntime&) = delete;

    // The start message's "context" (an empty object when it has none).
    std::function<void(const QJsonObject& context)> onContext;
    // Asked after Kestrane closed the channel; false keeps the tool running.
    std::function<bool()> onHostClosed;

    ToolInfo info;
    int lang = 0;     // 0 German, 1 English, 2 French
    int monitor = 0;  // 0-based
    int menuSize = 1; // 0..2
    bool noMoveAsk = false;
    QJsonObject settings;             // the whole file, so that keys unknown here survive a save
    std::unique_ptr<Channel> channel; // null unless started by Kestrane with a usable standard input
    ToolShell* shell = nullptr;
    SettingsPanel* panel = nullptr;
    QWidget* dialogParent = nullptr; // parent of the runtime's boxes and the move dialogs
    bool placed = false;
    bool refused = false;

    // False when another instance runs from the same tool root; it has then been told so.
    bool claimSingleInstance();
    void wire(ToolShell* shell, SettingsPanel* panel);
    // Places the windows now when standalone, else when Kestrane's start message arrives (at the latest
    // after three seconds).
    void show(ToolShell* shell, QWidget* dialogParent);
    void place();
    void applyStart(const QJsonObject& start);
    void loadSettings();
    void saveSettings();

private:
    void handleRefusal(const QString& text);
    void handleHostClosed();
    void offerMoveOnce();
    // Kestrane's start, refusal and end of input wait, in arrival order, until the windows and hooks exist
    // and the main event loop runs: a box shown during start-up runs a nested loop in which they may arrive.
    void deliver(std::function<void()> event);
    void releaseHeld();

    std::deque<std::function<void()>> m_held;
    bool m_ready = false;
    QObject m_context; // ends the runtime's timers and connections with it
};

// The lock name of a tool's single instance in a tool root: the tool name and the first 16 hex digits of
// the SHA-1 of the lower-cased root.
QString instanceLockName(const QString& toolName, const QString& root);

// The switches that must run before any application object exists: --version, --install-into, --export.
// Returns the exit code of the process, or -1 to go on with the start-up.
int earlyCommandLine(const ToolInfo& info);

} // namespace orvik
