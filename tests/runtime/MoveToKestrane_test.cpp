/*
 * Tests the offer to move a standalone Tintrel into a registered Kestrane installation, and the
 * clean-up the moved copy does when it next starts. offerMove runs in child copies of this
 * program, started through the disabled MoveChild case, because it copies program files and
 * restarts from the new place. The parent passes the answer for each message box in
 * TINTREL_TEST_ANSWERS and reads back a report of the boxes shown and the result. BoxAnswerer
 * answers boxes by polling for the active modal box, so the dialogs run with nobody at the screen.
 * afterMove is mostly called directly, and from a child copy only when the running installation's
 * own location matters.
 */
#include "hostlib/RegistryHelper.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "runtime/BuildInfo.h"
#include "runtime/MoveToKestrane.h"
#include "tests/platform/support/RunningCopy.h"
#include "tests/platform/support/SmallDisk.h"
#include "tests/runtime/support/ToolCopy.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Environment names shared with the child: the list of answers, and the file in which the
// restarted copy reports how it was started.
const char kAnswers[] = "TINTREL_TEST_ANSWERS";
const char kRestartReport[] = "TINTREL_AFTER_MOVE_REPORT";

// Answers each message box as it opens with the next answer of a list: a button's text ("Yes", "Retry" ...)
// or "Escape", optionally with "+check" (tick the check box) and "+stop" (end stopOnAnswer first). Records what
// every box showed.
class BoxAnswerer {
public:
    // A 10 ms timer polls for a new modal box. The answerer must exist before the code that opens
    // boxes runs; an open box blocks in its own event loop, where the timer still fires.
    explicit BoxAnswerer(QStringList answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }

    // Called before clicking when an answer has '+stop', so a case can change things between two
    // boxes, such as ending the running Kestrane before a Retry.
    std::function<void()> stopOnAnswer;
    QString grabPrefix; // when set, each box is saved as grabPrefix + its number + ".png"
    // One object per box, in the order the boxes were shown.
    QJsonArray boxes;

private:
    void answer()
    {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // m_last keeps a box already answered from being handled again on a later tick while it
        // closes; as a QPointer it becomes null once that box is deleted.
        if (!b || b == m_last)
            return;
        m_last = b;
        QStringList buttons;
        for (QAbstractButton* button : b->buttons())
            buttons.append(button->text());
        // Sorted so the recorded list does not depend on the platform's button order: Yes and No
        // are stored as No,Yes.
        buttons.sort();
        if (!grabPrefix.isEmpty())
            b->grab().save(grabPrefix + QString::number(boxes.size()) + ".png");
        boxes.append(QJsonObject{{"icon", int(b->icon())},
                                 {"title", b->windowTitle()},
                                 {"text", b->text()},
                                 {"buttons", buttons.join(",")},
                                 {"default", b->defaultButton() ? b->defaultButton()->text() : QString()},
                                 {"check", b->checkBox() ? b->checkBox()->text() : QString()}});
        // Once the list runs out, every box gets Escape. An answer like '+check' splits into an
        // empty button text and 'check'.
        const QStringList parts = m_answers.isEmpty() ? QStringList{"Escape"} : m_answers.takeFirst().split('+');
        // The box is ticked before the click, so the box's result carries the ticked state.
        if (parts.contains("check") && b->checkBox())
            b->checkBox()->setChecked(true);
        if (parts.contains("stop") && stopOnAnswer)
            stopOnAnswer();
        for (QAbstractButton* button : b->buttons()) {
            if (button->text() == parts[0]) {
                button->click();
                return;
            }
        }
        // When no button carries the text, as with Escape or an empty text, the key closes the
        // box; on a Yes/No box that answers No, as MoveBoxes checks.
        QTest::keyClick(b, Qt::Key_Escape);
    }

    QStringList m_answers;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// In a copy of this program: offers the move with the answers the parent gives and reports what happened.
TEST(MoveChild, DISABLED_Offer)
{
    orvik::setToolInfo(testsupport::tintrelInfo());
    // Makes the home folder the tool root, for TheHomeFolderIsNeverOfferedForDeletion.
    if (qEnvironmentVariableIsSet("TINTREL_TEST_HOME_IS_ROOT"))
        qputenv("HOME", orvik::toolRoot().toLocal8Bit());
    std::unique_ptr<testsupport::RunningCopy> kestrane;
    const QString host = qEnvironmentVariable("TINTREL_TEST_RUNNING_HOST");
    // Keeps a process running from the given path for the whole offer, so offerMove finds Kestrane
    // running.
    if (!host.isEmpty())
        kestrane = std::make_unique<testsupport::RunningCopy>(host);
    BoxAnswerer answerer(qEnvironmentVariable(kAnswers).split(',', Qt::SkipEmptyParts));
    answerer.stopOnAnswer = [&] { kestrane->stop(); };
    // The flag goes in as the stored setting and comes out as offerMove leaves it.
    bool noOffer = qEnvironmentVariableIsSet("TINTREL_TEST_NO_OFFER");
    const bool result = orvik::offerMove(nullptr, &noOffer);
    // The child's process id is reported so a case can compare it with what the restarted copy
    // receives after --after-move.
    testsupport::writeChildReport({{"result", result},
                                   {"noOffer", noOffer},
                                   {"boxes", answerer.boxes},
                                   {"pid", QString::number(QCoreApplication::applicationPid())}});
}

class MoveTest : public testsupport::LayoutTest {
protected:
    void SetUp() override
    {
        // LayoutTest provides m_root, m_tool and m_host. Here the tool folder gets a launcher
        // beside its bin, and the host becomes a Kestrane built with this program's Qt version,
        // registered as the installation path.
        LayoutTest::SetUp();
        writeFile(m_tool + "/Tintrel.sh", "launcher");
        testsupport::makeKestrane(m_host, orvik::builtQtVersion());
        ASSERT_TRUE(kestrane::registry::setString("Software\\Kestrane", "InstallPath", m_host));
    }

    // Runs offerMove in the standalone copy (or at exe) with the answers and extra environment.
    QJsonObject offer(const QString& answers, QMap<QString, QString> env = {}, QString exe = {})
    {
        // env is a copy, so these entries do not reach the caller's map.
        env.insert(kAnswers, answers);
        env.insert(kRestartReport, restartReport());
        // By default runs from bin/Tintrel in the standalone tool folder.
        return testsupport::runInCopy(exe.isEmpty() ? m_tool + "/bin/Tintrel" : exe, "MoveChild.*", env);
    }

    QString restartReport() const { return m_root + "/restart.json"; }

    // How the new copy was started, once it has reported.
    QJsonObject restart() const
    {
        // The restarted copy writes its report some time after the child ends, so this waits up to
        // 20 s and returns an empty object if the report never comes.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(restartReport()); }, 20000))
            return {};
        return QJsonDocument::fromJson(readFile(restartReport())).object();
    }

    static QStringList texts(const QJsonObject& report)
    {
        QStringList out;
        for (const QJsonValue& b : report.value("boxes").toArray())
            out.append(b.toObject().value("text").toString());
        return out;
    }
};

// Message texts with %1 and %2 filled in per case; boxes are compared with them exactly.
const QString kOfferText = "Kestrane is installed on this PC:\n%1\n\nMove Tintrel into Kestrane? Tintrel then starts "
                           "from Kestrane's folder and can be opened directly from Kestrane.";
const QString kDataText = "Move your data to Kestrane as well?\n\n%1\n->\n%2\n\nFiles already there are kept; new "
                          "files with the same name get a suffix like \" (2)\".";
const QString kDeleteText = "Delete the old folder?\n\n%1\n\nIt goes to the Recycle Bin.";
const QString kDoneText = "Tintrel is now part of Kestrane and restarts from there.";

TEST_F(MoveTest, MovesProgramAndDataAndRestartsFromKestrane)
{
    // A file named Stills in Kestrane's LUTs blocks the folder the still would move into, so
    // exactly that file must fail while cam1.cube moves.
    writeFile(m_tool + "/Tintrel.json", "settings");
    writeFile(m_tool + "/LUTs/cam1.cube", "lut");
    writeFile(m_tool + "/LUTs/Stills/s.png", "still");
    writeFile(m_host + "/LUTs/Stills", "a file where the folder should be");
    // One answer per box: move (ticking the check box), move the data, accept the summary, accept
    // the failure warning, delete the old folder, accept the final note.
    const QJsonObject r = offer("Yes+check,Yes,OK,OK,Yes,OK");
    ASSERT_TRUE(testsupport::childRan(r));
    ASSERT_TRUE(r.value("result").toBool());
    EXPECT_FALSE(r.value("noOffer").toBool()) << "Yes leaves the flag alone";

    // Only cam1.cube counts as moved; s.png stays behind and is named in the warning.
    const QStringList expected{
        kOfferText.arg(m_host),
        kDataText.arg(m_tool + "/LUTs", m_host + "/LUTs"),
        "Data moved: 1 files, 0 of them renamed, 0 merged, 0 identical skipped.",
        "Some files could not be moved:\n" + m_tool + "/LUTs/Stills/s.png",
        kDeleteText.arg(m_tool),
        kDoneText,
    };
    EXPECT_EQ(texts(r), expected);
    const QJsonArray boxes = r.value("boxes").toArray();
    ASSERT_EQ(boxes.size(), 6);
    // The move and delete questions default to No, the data question defaults to Yes, and only the
    // first box has the check box.
    const struct {
        int icon;
        const char* buttons;
        const char* defaultButton;
        const char* check;
    } looks[] = {
        {QMessageBox::Question, "No,Yes", "No", "Don't ask again (can be undone in the settings)"},
        {QMessageBox::Question, "No,Yes", "Yes", ""},
        {QMessageBox::Information, "OK", "OK", ""},
        {QMessageBox::Warning, "OK", "OK", ""},
        {QMessageBox::Question, "No,Yes", "No", ""},
        {QMessageBox::Information, "OK", "OK", ""},
    };
    for (int i = 0; i < 6; ++i) {
        const QJsonObject b = boxes[i].toObject();
        EXPECT_EQ(b.value("title").toString(), "Move into Kestrane") << i;
        EXPECT_EQ(b.value("icon").toInt(), looks[i].icon) << i;
        EXPECT_EQ(b.value("buttons").toString(), looks[i].buttons) << i;
        EXPECT_EQ(b.value("default").toString(), looks[i].defaultButton) << i;
        EXPECT_EQ(b.value("check").toString(), looks[i].check) << i;
    }

    // The launcher lands in Kestrane's root, the settings in its Tintrel folder and the data in
    // its LUTs; the program in bin must be executable.
    EXPECT_EQ(readFile(m_host + "/Tintrel.sh"), "launcher");
    EXPECT_EQ(readFile(m_host + "/Tintrel/Tintrel.json"), "settings");
    EXPECT_EQ(readFile(m_host + "/LUTs/cam1.cube"), "lut");
    EXPECT_FALSE(QFileInfo::exists(m_tool + "/LUTs/cam1.cube"));
    EXPECT_TRUE(QFileInfo(m_host + "/bin/Tintrel").isExecutable());

    const QJsonObject started = restart();
    // Because deletion was answered Yes, the restarted copy gets the old process id and the old
    // folder to trash, and runs from Kestrane's bin.
    EXPECT_EQ(started.value("arguments").toArray(),
              (QJsonArray{"--after-move", r.value("pid").toString(), "--trash-old", m_tool}));
    EXPECT_EQ(started.value("workingFolder").toString(), m_host + "/bin");
}

TEST_F(MoveTest, DecliningSetsTheFlagOnlyWithTheCheckBox)
{
    // The check box sets the flag whether the box is closed by No or by Escape; without it the
    // flag stays unset.
    const struct {
        const char* answers;
        bool noOffer;
    } cases[] = {{"No+check", true}, {"Escape+check", true}, {"No", false}};
    for (const auto& c : cases) {
        const QJsonObject r = offer(c.answers);
        ASSERT_TRUE(testsupport::childRan(r)) << c.answers;
        EXPECT_FALSE(r.value("result").toBool()) << c.answers;
        EXPECT_EQ(r.value("noOffer").toBool(), c.noOffer) << c.answers;
        EXPECT_EQ(texts(r), QStringList{kOfferText.arg(m_host)}) << c.answers;
        // A declined offer copies nothing.
        EXPECT_FALSE(QFileInfo::exists(m_host + "/bin/Tintrel")) << c.answers;
    }
}

TEST_F(MoveTest, NoOfferOutsideTheStandaloneLayoutOrWhenAlreadyThere)
{
    // Each case meets exactly one condition that prevents the offer; every answer is Yes, yet no
    // box may appear.
    const struct {
        const char* what;
        QString exe;
        const char* prepare;
    } cases[] = {
        {"the flag is set", m_tool + "/bin/Tintrel", "flag"},
        {"program not in a bin folder", m_root + "/Flat/Tintrel", ""},
        {"no launcher beside bin", m_root + "/Bare/bin/Tintrel", ""},
        {"Kestrane not registered", m_tool + "/bin/Tintrel", "unregister"},
        {"already in Kestrane", m_tool + "/bin/Tintrel", "installed"},
        {"running from Kestrane", m_host + "/bin/Tintrel", ""},
    };
    // Flat gets a launcher too, so that case fails only because its program is not in a bin
    // folder.
    writeFile(m_root + "/Flat/Tintrel.sh", "launcher");
    for (const auto& c : cases) {
        QMap<QString, QString> env;
        if (QString(c.prepare) == "flag")
            env.insert("TINTREL_TEST_NO_OFFER", "1");
        if (QString(c.prepare) == "unregister")
            kestrane::registry::removeValue("Software\\Kestrane", "InstallPath");
        if (QString(c.prepare) == "installed")
            writeFile(m_host + "/bin/Tintrel", "installed");
        const QJsonObject r = offer("Yes,Yes,Yes,OK", env, c.exe);
        ASSERT_TRUE(testsupport::childRan(r)) << c.what;
        EXPECT_FALSE(r.value("result").toBool()) << c.what;
        EXPECT_TRUE(texts(r).isEmpty()) << c.what;
        // Undoes what a case prepared, so the next one starts from the registered host without an
        // installed copy.
        ASSERT_TRUE(kestrane::registry::setString("Software\\Kestrane", "InstallPath", m_host));
        if (QString(c.prepare) == "installed")
            QFile::remove(m_host + "/bin/Tintrel");
    }
}

TEST_F(MoveTest, WaitsWhileKestraneRuns)
{
    // Kestrane's program becomes a copy of sleep that the child starts.
    ASSERT_TRUE(QFile::remove(m_host + "/bin/Kestrane"));
    // Any program under the name Kestrane counts as running, since the program is found by its
    // name.
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), m_host + "/bin/Kestrane"));
    const QString running = "Kestrane is running. Please close Kestrane first.";
    // Retry while Kestrane still runs shows the warning again, and Cancel ends the offer without
    // copying.
    const QJsonObject cancelled = offer("Yes,Retry,Cancel", {{"TINTREL_TEST_RUNNING_HOST", m_host + "/bin/Kestrane"}});
    ASSERT_TRUE(testsupport::childRan(cancelled));
    EXPECT_FALSE(cancelled.value("result").toBool());
    ASSERT_EQ(texts(cancelled), (QStringList{kOfferText.arg(m_host), running, running}));
    const QJsonObject warning = cancelled.value("boxes").toArray()[1].toObject();
    EXPECT_EQ(warning.value("icon").toInt(), QMessageBox::Warning);
    EXPECT_EQ(warning.value("buttons").toString(), "Cancel,Retry");
    EXPECT_EQ(warning.value("default").toString(), "Retry");
    EXPECT_FALSE(QFileInfo::exists(m_host + "/bin/Tintrel"));

    // Closed before the second Retry: the move goes on. No data folder, so no data question; the old folder stays.
    const QJsonObject moved =
        offer("Yes,Retry,Retry+stop,No,OK", {{"TINTREL_TEST_RUNNING_HOST", m_host + "/bin/Kestrane"}});
    ASSERT_TRUE(testsupport::childRan(moved));
    EXPECT_TRUE(moved.value("result").toBool());
    // '+stop' ended the process just before the second Retry was clicked, so that Retry found
    // Kestrane closed. No left the old folder in place, so the restart gets no --trash-old.
    EXPECT_EQ(texts(moved),
              (QStringList{kOfferText.arg(m_host), running, running, kDeleteText.arg(m_tool), kDoneText}));
    EXPECT_EQ(restart().value("arguments").toArray(), (QJsonArray{"--after-move", moved.value("pid").toString()}));
    EXPECT_TRUE(QFileInfo::exists(m_host + "/bin/Tintrel"));
}

TEST_F(MoveTest, FailuresBeforeTheCopyChangeNothing)
{
    // An empty Qt version leaves Kestrane's Qt library unreadable. A file under bin/Tintrel.new
    // makes the program copy fail with the message shown. Both attempts end after one error box.
    const struct {
        const char* what;
        QString qt;
        const char* obstacle;
        QString message;
    } cases[] = {
        {"Qt unreadable", "", nullptr,
         "The Qt version of Kestrane could not be determined:\n" + m_host + "/bin/libQt6Core.so.6"},
        {"program copy fails", orvik::builtQtVersion(), "bin/Tintrel.new/x",
         "Could not copy:\n" + m_tool + "/bin/Tintrel\n->\n" + m_host + "/bin/Tintrel"},
    };
    for (const auto& c : cases) {
        // Kestrane is rebuilt for each case, so one case's obstacle does not carry over to the
        // next.
        QDir(m_host).removeRecursively();
        testsupport::makeKestrane(m_host, c.qt);
        if (c.obstacle)
            writeFile(m_host + "/" + c.obstacle, "x");
        // Snapshots of every file before and after show that a failed attempt leaves Kestrane's
        // folder byte for byte as it was.
        const QMap<QString, QByteArray> before = testsupport::snapshot(m_host);
        const QJsonObject r = offer("Yes,OK");
        ASSERT_TRUE(testsupport::childRan(r)) << c.what;
        EXPECT_FALSE(r.value("result").toBool()) << c.what;
        EXPECT_EQ(texts(r), (QStringList{kOfferText.arg(m_host), c.message})) << c.what;
        EXPECT_EQ(testsupport::snapshot(m_host), before) << c.what;
    }
}

// ~/bin/Tintrel with ~/Tintrel.sh: the home folder is the tool root and is never offered for deletion.
TEST_F(MoveTest, TheHomeFolderIsNeverOfferedForDeletion)
{
    // Only the offer and the final note appear; there is no delete question, and the restart gets
    // no --trash-old.
    const QJsonObject r = offer("Yes,OK", {{"TINTREL_TEST_HOME_IS_ROOT", "1"}});
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_TRUE(r.value("result").toBool());
    EXPECT_EQ(texts(r), (QStringList{kOfferText.arg(m_host), kDoneText}));
    EXPECT_EQ(restart().value("arguments").toArray(), (QJsonArray{"--after-move", r.value("pid").toString()}));
}

// A standalone copy unpacked as Kestrane's folder "Tintrel" is the installation's own folder afterwards: it holds
// the settings and is never offered for deletion.
TEST_F(MoveTest, TheOwnFolderInKestraneIsNeverOfferedForDeletion)
{
    const QString unpacked = m_host + "/Tintrel";
    writeFile(unpacked + "/Tintrel.sh", "launcher");
    writeFile(unpacked + "/Tintrel.json", "settings");
    // Runs from the unpacked copy inside Kestrane, whose tool root is Kestrane's own Tintrel
    // folder.
    const QJsonObject r = offer("Yes,OK", {}, unpacked + "/bin/Tintrel");
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_TRUE(r.value("result").toBool());
    EXPECT_EQ(texts(r), (QStringList{kOfferText.arg(m_host), kDoneText}));
    EXPECT_EQ(restart().value("arguments").toArray(), (QJsonArray{"--after-move", r.value("pid").toString()}));
    // The settings stay where they were, since this folder is kept.
    EXPECT_EQ(readFile(unpacked + "/Tintrel.json"), "settings");
}

// Kestrane's data folder on a small file system of its own: what does not fit stays in the tool's folder, and the
// operator is told which file could not be moved.
TEST_F(MoveTest, DataThatDoesNotFitStaysAndIsNamed)
{
    // A small file system mounted on Kestrane's LUTs. Where mounting is refused the case is
    // skipped rather than failed.
    const testsupport::SmallDisk disk(m_host + "/LUTs", 64);
    if (!disk.refusal().isEmpty())
        GTEST_SKIP() << disk.refusal().toStdString();
    ASSERT_TRUE(disk.mounted()) << disk.error().toStdString();
    // Sized so that small fits on the small disk and big does not, so the data move splits between
    // the two.
    const QByteArray small(9642, 's');
    const QByteArray big(100000, 'b');
    writeFile(m_tool + "/LUTs/small.cube", small);
    writeFile(m_tool + "/LUTs/big.cube", big);
    const QJsonObject r = offer("Yes,Yes,OK,OK,No,OK");
    // The report's failed text explains why, if the child did not succeed.
    ASSERT_TRUE(r.value("result").toBool()) << r.value("failed").toString().toStdString();
    EXPECT_EQ(texts(r), (QStringList{
                            kOfferText.arg(m_host),
                            kDataText.arg(m_tool + "/LUTs", m_host + "/LUTs"),
                            "Data moved: 1 files, 0 of them renamed, 0 merged, 0 identical skipped.",
                            "Some files could not be moved:\n" + m_tool + "/LUTs/big.cube",
                            kDeleteText.arg(m_tool),
                            kDoneText,
                        }));
    // Only big.cube stays in the tool's LUTs, unchanged, and only small.cube arrives in
    // Kestrane's.
    EXPECT_EQ(testsupport::snapshot(m_tool + "/LUTs").keys(), QStringList{"big.cube"});
    EXPECT_TRUE(readFile(m_tool + "/LUTs/big.cube") == big) << "the source as it was";
    EXPECT_EQ(testsupport::snapshot(m_host + "/LUTs").keys(), QStringList{"small.cube"});
    EXPECT_TRUE(readFile(m_host + "/LUTs/small.cube") == small);
    EXPECT_EQ(restart().value("arguments").toArray(), (QJsonArray{"--after-move", r.value("pid").toString()}));
}

// The questions in each language, saved for a look at whether their texts fit.
TEST(MoveBoxes, ShowTheirTextsInEachLanguage)
{
    orvik::setToolInfo(testsupport::tintrelInfo());
    // TINTREL_BINARY_DIR is supplied by the build as a string, so the screenshot path is put
    // together at compile time.
    QDir().mkpath(TINTREL_BINARY_DIR "/screenshots");
    for (int lang = 0; lang < 3; ++lang) {
        // g_lang selects the language for L() and for the standard button texts.
        orvik::g_lang = lang;
        // The first answer ticks the check box and then presses Escape, because no button has an
        // empty text; the second also ends in Escape.
        BoxAnswerer answerer({"+check", ""});
        answerer.grabPrefix = QString(TINTREL_BINARY_DIR "/screenshots/move-%1-").arg(orvik::langCode(lang));
        bool checked = false;
        const QString title = orvik::L("Move into Kestrane");
        const auto answer =
            orvik::box(nullptr, QMessageBox::Question, title,
                       orvik::L("Kestrane is installed on this PC:\n%1\n\nMove %2 into Kestrane? %2 then starts from "
                                "Kestrane's folder and can be opened directly from Kestrane.")
                           .arg("/opt/Kestrane", "Tintrel"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                       orvik::L("Don't ask again (can be undone in the settings)"), &checked);
        // Escape on the Yes/No box counts as No, and the ticked check box is still reported.
        EXPECT_EQ(answer, QMessageBox::No) << "Escape answers No";
        EXPECT_TRUE(checked);
        orvik::box(nullptr, QMessageBox::Warning, title, orvik::L("Kestrane is running. Please close Kestrane first."),
                   QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
        ASSERT_EQ(answerer.boxes.size(), 2);
        // Sorted button texts, indexed by language.
        const QStringList expected[] = {{"Ja", "Nein"}, {"No", "Yes"}, {"Non", "Oui"}};
        EXPECT_EQ(answerer.boxes[0].toObject().value("buttons").toString(), expected[lang].join(","));
        EXPECT_EQ(answerer.boxes[1].toObject().value("default").toString(), orvik::L("Retry"));
    }
    // Language 1 is the one whose buttons read No and Yes, which the English texts of the other
    // cases expect.
    orvik::g_lang = 1;
}

class AfterMoveTest : public MoveTest {
protected:
    // An old standalone folder holding the tool's program.
    QString oldFolder(const QString& path)
    {
        // A folder holding bin/Tintrel looks like an old tool folder; a folder without it is
        // refused, as the NoProgram case shows.
        writeFile(path + "/bin/Tintrel", "old program");
        return path;
    }
};

TEST_F(AfterMoveTest, WaitsForTheOldProcess)
{
    QProcess old;
    // Lives for about a second; afterMove waits for it to end, so at least 900 ms must pass.
    old.start("sleep", {"1"});
    ASSERT_TRUE(old.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    orvik::afterMove({"Tintrel", "--after-move", QString::number(old.processId())}, nullptr);
    EXPECT_GE(clock.elapsed(), 900);
    old.waitForFinished();

    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    const QString endedPid = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    // A process id that already ended, text that is not a number, one past the 32-bit range, a
    // negative value and an empty argument must all return without a long wait.
    for (const QString& pid : {endedPid, QString("abc"), QString("4294967296"), QString("-1"), QString()}) {
        clock.restart();
        orvik::afterMove({"Tintrel", "--after-move", pid}, nullptr);
        EXPECT_LT(clock.elapsed(), 5000) << pid.toStdString();
    }
}

TEST_F(AfterMoveTest, TrashesOnlyTheOldToolFolder)
{
    const QString home = testsupport::homeDir();
    writeFile(home + "/bin/Tintrel", "a tool root in the home folder");
    const QString users = oldFolder(m_root + "/Users");
    const QString noProgram = m_root + "/NoProgram";
    QDir().mkpath(noProgram + "/bin");
    // Each folder must survive. Trashing needs --after-move, a folder argument and a folder
    // holding bin/Tintrel, and the folder must be neither the root, nor the home folder, nor above
    // it.
    const struct {
        const char* what;
        QStringList arguments;
        QString folder;
        QString home; // HOME while it runs; empty: unchanged
    } cases[] = {
        {"without --after-move", {"--trash-old", oldFolder(m_root + "/A")}, m_root + "/A", ""},
        {"--trash-old without a folder", {"--after-move", "0", "--trash-old"}, m_root + "/A", ""},
        {"no program in it", {"--after-move", "0", "--trash-old", noProgram}, noProgram, ""},
        {"a file", {"--after-move", "0", "--trash-old", m_root + "/A/bin/Tintrel"}, m_root + "/A/bin/Tintrel", ""},
        {"the root", {"--after-move", "0", "--trash-old", "/"}, "/", ""},
        {"the home folder", {"--after-move", "0", "--trash-old", home + "/"}, home, ""},
        {"above the home folder", {"--after-move", "0", "--trash-old", users}, users, users + "/op"},
    };
    for (const auto& c : cases) {
        // HOME changes for one case only and is restored right after, so later cases see the real
        // home folder.
        const QByteArray savedHome = qgetenv("HOME");
        if (!c.home.isEmpty()) {
            QDir().mkpath(c.home);
            qputenv("HOME", c.home.toLocal8Bit());
        }
        orvik::afterMove(QStringList{"Tintrel"} + c.arguments, nullptr);
        qputenv("HOME", savedHome);
        EXPECT_TRUE(QFileInfo::exists(c.folder)) << c.what;
    }

    const QString old = oldFolder(m_root + "/Old Tintrel");
    // A trailing separator is accepted, and the whole folder goes to the trash.
    orvik::afterMove({"Tintrel", "--after-move", "0", "--trash-old", old + "/"}, nullptr);
    EXPECT_FALSE(QFileInfo::exists(old));
    // The freedesktop trash keeps a moved item under Trash/files with its original name.
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/Old Tintrel/bin/Tintrel"));
}

// The running installation and the folders holding it are checked from a copy of this program that runs there.
TEST(AfterMoveChild, DISABLED_TrashOld)
{
    orvik::setToolInfo(testsupport::tintrelInfo());
    // The folder comes from the parent, because only the child runs from the installation being
    // protected.
    orvik::afterMove({"Tintrel", "--after-move", "0", "--trash-old", qEnvironmentVariable("TINTREL_TEST_OLD")},
                     nullptr);
    testsupport::writeChildReport({{"done", true}});
}

TEST_F(AfterMoveTest, NeverTrashesTheRunningInstallation)
{
    // installed is the running tool folder and Outer the folder holding it. Both hold bin/Tintrel,
    // so only the rule about the running installation can keep them.
    const QString installed = oldFolder(m_root + "/Outer/Inst");
    oldFolder(m_root + "/Outer");
    for (const QString& folder : {installed, m_root + "/Outer"}) {
        // The child runs as bin/Tintrel2 inside installed, for the installed folder and then for
        // Outer.
        const QJsonObject r =
            testsupport::runInCopy(installed + "/bin/Tintrel2", "AfterMoveChild.*", {{"TINTREL_TEST_OLD", folder}});
        ASSERT_TRUE(testsupport::childRan(r)) << folder.toStdString();
        EXPECT_TRUE(r.value("done").toBool());
        EXPECT_TRUE(QFileInfo::exists(folder + "/bin/Tintrel")) << folder.toStdString();
    }
}

TEST_F(AfterMoveTest, NeverTrashesTheOwnFolderOfTheRunningInstallation)
{
    // Kestrane's own Tintrel folder, holding the settings of the installation that runs from
    // Kestrane's bin.
    const QString own = oldFolder(m_host + "/Tintrel");
    writeFile(own + "/Tintrel.json", "settings");
    const QJsonObject r =
        testsupport::runInCopy(m_host + "/bin/Tintrel", "AfterMoveChild.*", {{"TINTREL_TEST_OLD", own}});
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_TRUE(r.value("done").toBool());
    EXPECT_EQ(readFile(own + "/Tintrel.json"), "settings");
}

TEST_F(AfterMoveTest, WarnsWhenTheTrashRefusesTheFolder)
{
    const QString old = oldFolder(m_root + "/" + QString(241, 'x')); // too long a name for the trash
    // Must exist before afterMove opens its warning, so the box is answered and the call returns.
    BoxAnswerer answerer({"OK"});
    orvik::afterMove({"Tintrel", "--after-move", "0", "--trash-old", old}, nullptr);
    ASSERT_EQ(answerer.boxes.size(), 1);
    const QJsonObject b = answerer.boxes[0].toObject();
    EXPECT_EQ(b.value("title").toString(), "Tintrel");
    EXPECT_EQ(b.value("icon").toInt(), QMessageBox::Warning);
    EXPECT_EQ(b.value("text").toString(), "The old folder could not be moved to the Recycle Bin:\n" + old);
    // After the refusal the folder stays where it was.
    EXPECT_TRUE(QFileInfo::exists(old));
}

} // namespace
