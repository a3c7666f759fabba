/*
 * Tests the tool runtime: how it reads and writes its JSON settings file beside the program, wires
 * the settings panel and shell, places the view on a monitor, and reacts to start, refuse and
 * end-of-input messages from a host. Most cases first call ranInChild, so their body runs in a
 * copied executable inside a temporary folder with its own settings file and instance lock, while
 * the parent only checks the child's exit and output. Inside the child a case builds a ToolRuntime
 * and a Windows bundle, calls wire before show, and drives the event loop with timers or
 * runUntilQuit. Host messages come through HostPipe as newline-terminated JSON, and BoxAnswerer
 * dismisses message boxes while recording their texts.
 */
#include "hostlib/RegistryHelper.h"
#include "kit/MenuWindow.h"
#include "kit/QuadView.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "kit/ToolShell.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"
#include "tests/runtime/support/ToolCopy.h"
#include "tests/support/HostPipe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Its presence marks a child process, which makes ranInChild return false so the child runs the
// case body instead of spawning yet another copy.
const char kChildVariable[] = "TINTREL_RUNTIME_CASE";

// Every case that makes a runtime runs in a copy of this program in a fresh folder, its tool root, so that
// the settings file and the instance lock belong to the case alone; "--integrated" gives it a channel. True in
// the calling process, after the child ran; false in the child, which then runs the case.
bool ranInChild(bool integrated)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return false;
    // The running test's suite and name form a gtest filter, so the child runs exactly this one
    // case and nothing else.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir root;
    const QString exe = root.path() + "/runtime_test";
    EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), exe));
    // Permissions are set explicitly so that the owner can run the copy.
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    // The locale variables are cleared and LANG is fixed, so the child's language starts from the
    // same known state on every machine; several cases compare exact message texts.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(name);
    env.insert("LANG", "C.UTF-8");
    QProcess child;
    child.setProcessEnvironment(env);
    // Merged channels put the child's error output into the same text, which the failed
    // expectations below print in full.
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())};
    if (integrated)
        args << "--integrated";
    child.start(exe, args);
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A filter that matched no test would still exit with 0, so the pass line for exactly one test
    // is checked as well.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return true;
}

// Closes every message box as Escape would once it shows, noting its text.
class BoxAnswerer : public QObject {
public:
    // Installed on the whole application, so it sees the events of every widget, including boxes
    // created after it.
    BoxAnswerer() { qApp->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            texts << box->text();
            // The rejection is deferred to the next loop turn, after the box's own modal loop has
            // started, so reject ends that loop as Escape would and the code that opened the box
            // carries on.
            QTimer::singleShot(0, box, [box] { box->reject(); });
        }
        // Returning false lets the Show event, and every other event, continue as usual.
        return false;
    }
};

// A menu window that builds only its chrome, which is enough for the runtime to show it and for
// the shell to report a title.
class BareMenu : public orvik::MenuWindow {
public:
    void build() override
    {
        buildChrome(orvik::U(screen()));
        finishBuild();
    }
    QString title() const override { return "Tintrel"; }
};

// The standing windows the runtime drives.
struct Windows {
    orvik::QuadView view{2, true, false};
    BareMenu* menu = new BareMenu;
    orvik::SettingsPanel* panel = new orvik::SettingsPanel;
    // Declared after view, menu and panel, so the shell is constructed last, with all three
    // pointers already valid.
    orvik::ToolShell shell{&view, menu, panel};
    Windows() { shell.wire(); }
    ~Windows()
    {
        delete panel;
        delete menu;
    }
};

// Beside the running executable, which in a child is the temporary copy, so each case reads and
// writes a file of its own.
QString settingsFile()
{
    return QCoreApplication::applicationDirPath() + "/Tintrel.json";
}

// A missing or unreadable file gives an empty object, and so does invalid JSON, because fromJson
// then yields a null document.
QJsonObject readSettings()
{
    QFile f(settingsFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs the event loop until the application quits; a runtime that never quits fails the case.
int runUntilQuit()
{
    // The guard exits with 99, which no case expects, so a runtime that never quits fails the case
    // instead of hanging it.
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });
    return QApplication::exec();
}

// Roots that differ only in letter case, a trailing slash or a ".." step must give the same lock
// name, so the root is cleaned and lower-cased before hashing; a different root gives a different
// name.
TEST(InstanceLockName, LowerCasedCleanRootHashed)
{
    const struct {
        const char* root;
        const char* name;
    } cases[] = {
        {"/opt/Tintrel", "Orvik.Tintrel.bf8936e5ff75d173"},
        {"/OPT/tintrel/", "Orvik.Tintrel.bf8936e5ff75d173"},
        {"/opt/x/../Tintrel", "Orvik.Tintrel.bf8936e5ff75d173"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::instanceLockName("Tintrel", c.root).toStdString(), c.name) << c.root;
    EXPECT_NE(orvik::instanceLockName("Tintrel", "/opt/Tintrel2"), orvik::instanceLockName("Tintrel", "/opt/Tintrel"));
}

TEST(ToolRuntime, SettingsEdgeList)
{
    if (ranInChild(false))
        return;
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    // Each row gives the file's bytes and the values loadSettings must yield. From the rows: a
    // missing or unknown language gives index 1, "fr-CH" and "FR" both give 2; the monitor in the
    // file counts from 1, so 3 gives 2, while 0 or below gives 0 and 2147483647 gives 2147483646;
    // menuSize is held to 0..2 with 1 when missing; any value of the wrong type, a top-level
    // array, truncated JSON or an empty file falls back to the defaults.
    const struct {
        const char* file; // null: no file
        int lang, monitor, menuSize;
        bool noMoveAsk;
    } cases[] = {
        {nullptr, 1, 0, 1, false},
        {R"({"lang": "fr-CH", "monitor": 3, "menuSize": 0, "noMoveAsk": true})", 2, 2, 0, true},
        {R"({"lang": "FR", "monitor": 0, "menuSize": 7})", 2, 0, 2, false},
        {R"({"lang": "de", "monitor": -3, "menuSize": -1})", 0, 0, 0, false},
        {R"({"lang": "x", "monitor": -2147483648, "menuSize": 2})", 1, 0, 2, false},
        {R"({"lang": 3, "monitor": "2", "menuSize": "0", "noMoveAsk": "true"})", 1, 0, 1, false},
        {R"({"monitor": 2147483647})", 1, 2147483646, 1, false},
        {R"([{"lang": "de"}])", 1, 0, 1, false},
        {R"({"lang": "de", )", 1, 0, 1, false},
        {"", 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        QFile::remove(settingsFile());
        if (c.file) {
            ASSERT_TRUE(testsupport::writeFile(settingsFile(), c.file));
        }
        // One runtime loads every row in turn, and rows after the one that set noMoveAsk expect
        // false, so a missing key resets to its default rather than keeping the previous load's
        // value.
        runtime.loadSettings();
        const std::string what = c.file ? c.file : "(no file)";
        EXPECT_EQ(runtime.lang, c.lang) << what;
        EXPECT_EQ(runtime.monitor, c.monitor) << what;
        EXPECT_EQ(runtime.menuSize, c.menuSize) << what;
        EXPECT_EQ(runtime.noMoveAsk, c.noMoveAsk) << what;
        // Loading never writes.
        QFile f(settingsFile());
        EXPECT_EQ(f.exists(), c.file != nullptr) << what;
        if (c.file && f.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(f.readAll(), QByteArray(c.file)) << what;
        }
    }
}

TEST(ToolRuntime, SaveKeepsUnknownKeysAndWarnsOncePerRun)
{
    if (ranInChild(false))
        return;
    ASSERT_TRUE(testsupport::writeFile(settingsFile(), R"({"lang": "de", "planted": {"a": [1, 2]}, "monitor": 2})"));
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    // Constructing the runtime has already loaded the file and applied its language, so "de" sets
    // the global index to 0.
    EXPECT_EQ(orvik::g_lang, 0);
    runtime.lang = 2;
    runtime.menuSize = 0;
    runtime.saveSettings();
    QFile f(settingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Index 2 is written back as the code "fr", indented, while the unknown "planted" key and the
    // untouched monitor keep their values.
    EXPECT_TRUE(bytes.contains("\n    \"lang\": \"fr\"")) << bytes.toStdString(); // indented
    const QJsonObject saved = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(saved.value("planted").toObject().value("a").toArray().size(), 2);
    EXPECT_EQ(saved.value("monitor").toInt(), 2);
    EXPECT_EQ(saved.value("menuSize").toInt(), 0);
    // The default of true makes a missing key fail this check, so the key must be written as
    // false.
    EXPECT_EQ(saved.value("noMoveAsk").toBool(true), false);

    // A folder in the file's place makes every save fail: one warning, then silence; memory keeps the values.
    QFile::remove(settingsFile());
    QDir().mkdir(settingsFile());
    BoxAnswerer boxes;
    // The global language is set to index 1, the one "en" selects in WireStandalone, so the
    // warning is in the language whose text is checked below.
    orvik::g_lang = 1;
    runtime.saveSettings();
    runtime.lang = 0;
    runtime.saveSettings();
    // The second failing save shows no box: the warning comes once per run.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("Could not save:\n" + QDir::toNativeSeparators(settingsFile()) + "\n"))
        << boxes.texts[0].toStdString();
    EXPECT_EQ(runtime.lang, 0);
}

// Without "--integrated" the runtime has no channel, so it places the view as soon as it is shown;
// the screen checks need at least two screens.
TEST(ToolRuntime, WireStandalone)
{
    if (ranInChild(false))
        return;
    ASSERT_TRUE(testsupport::writeFile(settingsFile(), R"({"lang": "en", "monitor": 2, "menuSize": 0, "other": 5})"));
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    Windows w;
    int appLanguage = -1;
    // Stands in for the application's language switch, recording the index it gets and setting the
    // global the way the application would.
    w.panel->onLanguage = [&](int lang) {
        appLanguage = lang;
        orvik::g_lang = lang;
    };
    runtime.wire(&w.shell, w.panel);
    EXPECT_TRUE(runtime.channel == nullptr);
    EXPECT_EQ(w.panel->languageBox->currentIndex(), 1);
    EXPECT_EQ(w.panel->levelBox->currentIndex(), 0);
    EXPECT_TRUE(w.panel->languageBox->isEnabled());
    EXPECT_TRUE(w.panel->moveOptionBox->isHidden()); // Kestrane is not installed

    // Standalone: placed at once on the settings' monitor.
    runtime.show(&w.shell, w.menu);
    EXPECT_TRUE(runtime.placed);
    EXPECT_EQ(w.shell.monitor, 1);
    EXPECT_EQ(w.view.screen(), QGuiApplication::screens().at(1));
    EXPECT_EQ(orvik::g_level, 0);

    // The language choice runs the application's switch, then stores it.
    w.panel->languageBox->setCurrentIndex(2);
    EXPECT_EQ(appLanguage, 2);
    EXPECT_EQ(runtime.lang, 2);
    EXPECT_EQ(readSettings().value("lang").toString(), "fr");

    // A monitor chosen in the panel is stored counted from 1, with the size level and the other keys.
    w.panel->setMonitor(w.shell.monitor);
    w.panel->monitorBox->setCurrentIndex(0);
    const QJsonObject saved = readSettings();
    EXPECT_EQ(saved.value("monitor").toInt(), 1);
    EXPECT_EQ(saved.value("menuSize").toInt(), 0);
    EXPECT_EQ(saved.value("other").toInt(), 5);
    EXPECT_EQ(w.view.screen(), QGuiApplication::screens().at(0));

    // The move offer after 300 ms finds no Kestrane and asks nothing.
    BoxAnswerer boxes;
    // 600 ms leaves room for the 300 ms offer timer to fire before the loop ends with 0.
    QTimer::singleShot(600, qApp, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(ToolRuntime, MoveOptionOnlyWhileKestraneIsInstalledWithoutThisTool)
{
    if (ranInChild(false))
        return;
    QTemporaryDir dir;
    // The registry is redirected to a JSON file in a temporary folder, where an install folder is
    // then created and registered under InstallPath.
    qputenv("TINTREL_REGISTRY_FILE", (dir.path() + "/Registry.json").toLocal8Bit());
    const QString kestrane = dir.path() + "/Kestrane";
    testsupport::makeKestrane(kestrane, "");
    ASSERT_TRUE(kestrane::registry::setString("Software\\Kestrane", "InstallPath", kestrane));

    ASSERT_TRUE(testsupport::writeFile(settingsFile(), R"({"noMoveAsk": true})"));
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    Windows w;
    runtime.wire(&w.shell, w.panel);
    EXPECT_FALSE(w.panel->moveOptionBox->isHidden());
    // The box shows the opposite of noMoveAsk: true in the file leaves it unchecked, and a click
    // checks it, clears the flag and saves at once.
    EXPECT_FALSE(w.panel->moveOptionBox->isChecked());
    w.panel->moveOptionBox->click();
    EXPECT_FALSE(runtime.noMoveAsk);
    EXPECT_EQ(readSettings().value("noMoveAsk").toBool(true), false);

    // Once Kestrane holds a copy of the tool, nothing is offered.
    ASSERT_TRUE(testsupport::writeFile(kestrane + "/bin/Tintrel", ""));
    // wire can run again and looks for the install anew; a file at bin/Tintrel inside it now hides
    // the option.
    runtime.wire(&w.shell, w.panel);
    EXPECT_TRUE(w.panel->moveOptionBox->isHidden());
}

TEST(ToolRuntime, PlacedAfterThreeSecondsThenMovedOnlyByALaterStart)
{
    if (ranInChild(true))
        return;
    ASSERT_TRUE(testsupport::writeFile(settingsFile(), R"({"lang": "en", "monitor": 2, "menuSize": 0})"));
    HostPipe host;
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    ASSERT_TRUE(runtime.channel != nullptr);
    Windows w;
    runtime.wire(&w.shell, w.panel);
    // With a host attached the language box is disabled.
    EXPECT_FALSE(w.panel->languageBox->isEnabled());
    int viewChanged = 0;
    w.shell.onViewChanged = [&] { ++viewChanged; };
    QJsonObject context;
    runtime.onContext = [&](const QJsonObject& c) {
        context = c;
        QCoreApplication::quit();
    };
    runtime.show(&w.shell, w.menu);
    // With a channel, show waits up to about three seconds for a start message before placing the
    // view.
    EXPECT_FALSE(runtime.placed);

    // The runtime's coarse three-second timer fires within 5% of its time.
    QTimer::singleShot(2700, Qt::PreciseTimer, qApp, [&] { EXPECT_FALSE(runtime.placed); });
    QTimer::singleShot(3300, Qt::PreciseTimer, qApp, [&] {
        EXPECT_TRUE(runtime.placed);
        EXPECT_EQ(w.shell.monitor, 1);
        EXPECT_EQ(orvik::g_level, 0);
        EXPECT_EQ(viewChanged, 0);
        // Only the monitor changes: an unknown language and a missing size leave theirs.
        host.send(R"({"type": "start", "lang": "xx", "monitor": 1, "context": {"cam": "A"}})"
                  "\n");
    });
    // onContext quits with 0; the guard's 99 would mean the start message was never handled.
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_EQ(context.value("cam").toString(), "A");
    EXPECT_EQ(w.shell.monitor, 0);
    EXPECT_EQ(w.view.screen(), QGuiApplication::screens().at(0));
    EXPECT_EQ(viewChanged, 1);
    EXPECT_EQ(orvik::g_level, 0);
    // The start message's "xx" is ignored, so the language keeps index 1 from the settings' "en".
    EXPECT_EQ(orvik::g_lang, 1);
    const QJsonObject saved = readSettings();
    EXPECT_EQ(saved.value("monitor").toInt(), 1);
    EXPECT_EQ(saved.value("menuSize").toInt(), 0);
}

TEST(ToolRuntime, ALaterStartWithSizeAndMonitorMovesAndResizes)
{
    if (ranInChild(false))
        return;
    ASSERT_TRUE(testsupport::writeFile(settingsFile(), R"({"lang": "en", "monitor": 1, "menuSize": 1})"));
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    Windows w;
    runtime.wire(&w.shell, w.panel);
    int viewChanged = 0;
    runtime.show(&w.shell, w.menu);
    ASSERT_TRUE(runtime.placed);
    ASSERT_EQ(w.shell.monitor, 0);
    w.shell.onViewChanged = [&] { ++viewChanged; };

    // The size change comes first and reports the shell's settings back; the host's monitor must survive it.
    runtime.applyStart({{"type", "start"}, {"monitor", 2}, {"menuSize", 0}});
    EXPECT_EQ(orvik::g_level, 0);
    EXPECT_EQ(w.shell.monitor, 1);
    EXPECT_EQ(w.view.screen(), QGuiApplication::screens().at(1));
    // At least once, since both the size change and the move may report a view change.
    EXPECT_GE(viewChanged, 1);
    const QJsonObject saved = readSettings();
    // The saved monitor is 2, counted from 1, showing that the host's value outlived the size
    // change's report of the shell's settings.
    EXPECT_EQ(saved.value("monitor").toInt(), 2);
    EXPECT_EQ(saved.value("menuSize").toInt(), 0);
}

TEST(ToolRuntime, StartInANestedLoopBeforeShowWaitsForTheWindows)
{
    if (ranInChild(true))
        return;
    HostPipe host;
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    ASSERT_TRUE(runtime.channel != nullptr);

    // A box during start-up runs a nested loop in which the start message arrives.
    QEventLoop nested;
    const auto onStart = runtime.channel->onStart;
    // The channel's handler is wrapped: it still handles the start, then ends the nested loop that
    // stands for a message box's loop.
    runtime.channel->onStart = [&](const QJsonObject& start) {
        onStart(start);
        nested.quit();
    };
    host.send(R"({"type": "start", "lang": "fr", "monitor": 2, "menuSize": 0, "context": {"cam": "B"}})"
              "\n");
    nested.exec();
    EXPECT_FALSE(runtime.placed);
    // Before any windows exist the start is only held: nothing is placed and the settings file is
    // not yet written.
    EXPECT_FALSE(QFile::exists(settingsFile()));

    Windows w;
    runtime.wire(&w.shell, w.panel);
    QJsonObject context;
    runtime.onContext = [&](const QJsonObject& c) {
        context = c;
        QCoreApplication::quit();
    };
    runtime.show(&w.shell, w.menu);
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(runtime.placed);
    EXPECT_EQ(context.value("cam").toString(), "B");
    EXPECT_EQ(w.shell.monitor, 1);
    EXPECT_EQ(orvik::g_lang, 2);
    // Setting the language to French also switches Qt's own translated texts.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler") << "Qt's own texts follow";
    EXPECT_EQ(orvik::g_level, 0);
    EXPECT_EQ(w.panel->languageBox->currentIndex(), 2);
    EXPECT_EQ(readSettings().value("lang").toString(), "fr");
}

TEST(ToolRuntime, RefusalThenEndOfInputQuitsOnceWithoutAsking)
{
    if (ranInChild(true))
        return;
    HostPipe host;
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    ASSERT_TRUE(runtime.channel != nullptr);
    host.send(R"({"type": "refuse", "text": "Not licensed."})"
              "\n");
    // The pipe is closed straight after the refusal, so both the refusal and the end of input are
    // waiting when the loop starts.
    host.close();
    Windows w;
    runtime.wire(&w.shell, w.panel);
    int asked = 0;
    runtime.onHostClosed = [&] {
        ++asked;
        return true;
    };
    BoxAnswerer boxes;
    runtime.show(&w.shell, w.menu);
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(runtime.refused);
    EXPECT_EQ(boxes.texts, QStringList{"Not licensed."});
    // The refusal's text is shown once, and the end of input then quits without calling the hook.
    EXPECT_EQ(asked, 0);
}

TEST(ToolRuntime, EndOfInputQuitsUnlessTheHookHoldsTheTool)
{
    if (ranInChild(true))
        return;
    HostPipe host;
    orvik::ToolRuntime runtime(testsupport::tintrelInfo());
    ASSERT_TRUE(runtime.channel != nullptr);
    host.close();
    Windows w;
    runtime.wire(&w.shell, w.panel);
    runtime.onHostClosed = [] {
        // Still running afterwards: the next turn ends the loop with a code of its own.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
        return false;
    };
    runtime.show(&w.shell, w.menu);
    // Getting 7 rather than 0 shows that the runtime did not quit by itself when the hook returned
    // false.
    EXPECT_EQ(runUntilQuit(), 7);
}

} // namespace
