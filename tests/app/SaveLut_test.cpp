/*
 * Tests writing a row's LUT to a .cube file: saveLutAs with its proposed name and replace
 * questions, saveLut, and onApplyLut, which writes a file, sends it to the host over
 * runtime.channel and then reacts to the host's "applied" reply. integrate() plays the host's
 * start and context messages. answer() feeds one reply line and waits, so the box it causes on a
 * later event-loop turn is recorded. Modals scripts and records the dialogs, and channel->applies
 * counts the files sent. Some tests swap the camera from a zero-delay timer while a dialog is
 * open, to check that nothing is written or sent.
 */
#include "app/luts/LutFiles.h"
#include "support/Workflow.h"

#include "kit/Widgets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

const QByteArray kIdentityStart = "TITLE \"";

class SaveLutTest : public WorkflowTest {
protected:
    // An integrated run whose host named setup Show and root K, with camera CamMain in row 0.
    void integrate(const QString& lut = {})
    {
        // Sets the root to K in the temporary folder. The host's LUT file names are then found
        // under K/LUTs, as later tests write them there.
        connect({{"type", "start"}, {"root", at("K")}, {"setup", "Show"}});
        QJsonObject cam{{"id", "CamMain"}, {"name", "Main"}};
        // Without a name the camera has no host LUT, so Apply falls back to the default file.
        if (!lut.isEmpty())
            cam["lut"] = lut;
        runtime.onContext({{"cams", QJsonArray{cam}}});
    }

    // Kestrane's answer to the oldest open apply; the box it causes shows on a later turn.
    std::vector<Modals::Seen> answer(bool ok, const QString& text)
    {
        // Created before the reply so the deferred box is recorded. The 30 ms wait lets that box
        // appear.
        Modals modals;
        // Id 0 answers the first apply sent in the test.
        runtime.channel->handleLine(
            QJsonDocument(QJsonObject{{"type", "applied"}, {"id", 0}, {"ok", ok}, {"text", text}})
                .toJson(QJsonDocument::Compact));
        QTest::qWait(30);
        return modals.seen;
    }

    // The camera id, a dash and the setup name, in the data folder.
    QString defaultFile() const { return orvik::dataDir() + "/CamMain-Show.cube"; }
};

TEST_F(SaveLutTest, TheDialogProposesANameAndAddsTheSuffix)
{
    // The name rules: integrated gives camId-setup, standalone gives camId, without a camera it is
    // the file name of the row's current LUT, and otherwise LUT.cube.
    struct Case {
        const char* camId;
        bool integrated;
        QString lutPath;
        const char* proposed;
    } const cases[] = {
        {"CamMain", true, "", "CamMain-Show.cube"},
        {"CamMain", false, "", "CamMain.cube"},
        {"", false, "/x/Warm.look.cube", "Warm.look.cube"},
        {"", false, "", "LUT.cube"},
    };
    for (const Case& c : cases) {
        // A connection carrying only the setup makes the run integrated, and dropping the channel
        // makes it standalone.
        if (c.integrated)
            connect({{"setup", "Show"}});
        else
            runtime.channel.reset();
        row(0).camId = c.camId;
        row(0).lutPath = c.lutPath;
        Modals modals;
        // An unscripted dialog is cancelled, so nothing is saved. The proposed path shows up as
        // the dialog's recorded text.
        EXPECT_EQ(session->saveLutAs(0), "");
        ASSERT_EQ(modals.seen.size(), 1u);
        EXPECT_EQ(modals.seen[0].title, "Save LUT");
        EXPECT_EQ(modals.seen[0].text, dataDir() + "/" + c.proposed) << c.proposed;
    }
    // ".cube" is appended only when the typed name has none, and an upper-case .CUBE is kept as
    // typed.
    const struct {
        const char *typed, *written;
    } names[] = {{"grade", "grade.cube"}, {"grade.CUBE", "grade.CUBE"}};
    for (const auto& n : names) {
        row(0).changed = true;
        Modals modals({at(n.typed)});
        EXPECT_EQ(session->saveLutAs(0), at(n.written));
        // TITLE holds the file's base name.
        EXPECT_TRUE(readFile(at(n.written)).startsWith("TITLE \"grade\"")) << n.written;
        // A successful save clears the row's changed flag.
        EXPECT_FALSE(row(0).changed);
    }
}

// The operator types a name into Save LUT, or into the dialog that Apply's "New file …" opens, beside
// yesterday's grade.cube and grade.v2.cube, and presses Save. Every name that would replace one of them asks
// first, whether the dialog or the program adds ".cube"; No keeps the file as it was.
TEST_F(SaveLutTest, ANameTypedOverAnExistingLutAsksBeforeItIsReplaced)
{
    // For "grade" and "grade.cube" the dialog asks itself, and No reopens it, which costs a second
    // dialog. For "grade.v2" the dialog sees no such file, the program adds .cube and asks
    // afterwards, and No ends the save.
    struct Case {
        bool apply; // through Apply's "New file …" instead of Save LUT
        const char* typed;
        const char* answer;  // to the question; "" where none is owed
        const char* asked;   // the file the question names; "" for none
        int dialogs;         // times the dialog was answered: No to its own question leaves it open for Cancel
        const char* written; // "" when nothing is written
    } const cases[] = {
        {false, "grade", "No", "grade.cube", 2, ""},
        {false, "grade", "Yes", "grade.cube", 1, "grade.cube"},
        {false, "grade.cube", "No", "grade.cube", 2, ""},
        {false, "grade.cube", "Yes", "grade.cube", 1, "grade.cube"},
        {false, "grade.CUBE", "", "", 1, "grade.CUBE"},
        {false, "grade.v2", "No", "grade.v2.cube", 1, ""},
        {false, "grade.v2", "Yes", "grade.v2.cube", 1, "grade.v2.cube"},
        {true, "grade", "No", "grade.cube", 2, ""},
        {true, "grade", "Yes", "grade.cube", 1, "grade.cube"},
        {true, "grade.v2", "No", "grade.v2.cube", 1, ""},
    };
    integrate();
    // The default file must still hold kSwapCube at the end, so none of these names touched it.
    writeFile(defaultFile(), kSwapCube);
    for (const Case& c : cases) {
        const std::string what = std::string(c.apply ? "New file " : "Save LUT ") + c.typed + " " + c.answer;
        // Both files are rewritten each round, so every case starts from the same two files.
        // grade.CUBE is removed, so typing it asks nothing.
        const QString grades[] = {dataDir() + "/grade.cube", dataDir() + "/grade.v2.cube"};
        for (const QString& grade : grades)
            writeFile(grade, kSwapCube);
        QFile::remove(dataDir() + "/grade.CUBE");
        const int applies = int(runtime.channel->applies.size());

        // The typed name, the answer to the question, then "" to cancel the dialog if No reopens
        // it. The Apply path first picks "New file …".
        QStringList answers{c.typed, c.answer, ""};
        if (c.apply)
            answers.prepend("New file …");
        Modals modals(answers);
        QString written;
        if (c.apply)
            menu().onApplyLut(0);
        else
            written = session->saveLutAs(0);

        QStringList questions;
        int dialogs = 0;
        // Counts the file dialogs and collects only the Save LUT questions.
        for (const Modals::Seen& seen : modals.seen) {
            dialogs += seen.fileDialog;
            if (!seen.fileDialog && seen.title == "Save LUT")
                questions << seen.text;
        }
        const QStringList asked =
            *c.asked ? QStringList{QString(c.asked) + " already exists.\nDo you want to replace it?"} : QStringList{};
        EXPECT_EQ(questions, asked) << what;
        EXPECT_EQ(dialogs, c.dialogs) << what;
        // Empty when the case expects nothing to be written.
        const QString target = *c.written ? dataDir() + "/" + c.written : QString();
        if (c.apply) {
            EXPECT_EQ(int(runtime.channel->applies.size()), applies + (target.isEmpty() ? 0 : 1)) << what;
        } else {
            EXPECT_EQ(written, target) << what;
        }
        // Every file other than the target must be left untouched.
        for (const QString& grade : grades) {
            if (grade != target) {
                EXPECT_EQ(readFile(grade), kSwapCube) << what << ": " << grade.toStdString();
            }
        }
        if (!target.isEmpty()) {
            EXPECT_TRUE(readFile(target).startsWith("TITLE \"grade")) << what;
        }
    }
    EXPECT_EQ(readFile(defaultFile()), kSwapCube);
}

TEST_F(SaveLutTest, AFailedSaveSaysWhyAndKeepsTheRowChanged)
{
    // The folder does not exist, so writing fails.
    row(1).changed = true;
    Modals modals;
    EXPECT_FALSE(session->saveLut(1, at("no/folder/a.cube")));
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(modals.seen[0].text.startsWith("The LUT could not be saved:\n" + at("no/folder/a.cube") + "\n\n"));
    // The flag stays set, so the unsaved edit is not lost.
    EXPECT_TRUE(row(1).changed);
}

TEST_F(SaveLutTest, ARowWithoutLutSavesTheIdentityWithItsAdjustment)
{
    // No LUT is loaded: saveLut writes a 33-point identity with the gain applied, and gain 50
    // brings the last stored value to 0.5.
    row(0).gain = 50;
    ASSERT_TRUE(session->saveLut(0, at("half.cube")));
    tintrel::Lut3D lut;
    QString error, note;
    ASSERT_TRUE(readLutFile(at("half.cube"), lut, error, note));
    ASSERT_EQ(lut.n, 33);
    EXPECT_FLOAT_EQ(lut.data.back(), 0.5f);
}

TEST_F(SaveLutTest, ApplyWithoutATargetWritesTheDefaultFileAtOnceAndFollowsTheAnswer)
{
    // Without a host LUT, Apply writes the default file without asking.
    integrate();
    row(0).changed = true;
    {
        Modals modals;
        menu().onApplyLut(0);
        EXPECT_TRUE(modals.seen.empty()) << "no question";
    }
    EXPECT_TRUE(readFile(defaultFile()).startsWith("TITLE \"CamMain-Show\""));
    EXPECT_FALSE(row(0).changed);
    EXPECT_EQ(runtime.channel->applies.size(), 1u);

    // An accepted reply shows the camera's display name and the file, and hostLutPath becomes that
    // file.
    const auto boxes = answer(true, "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].text, "The LUT has been entered in Kestrane (Main):\n" + defaultFile());
    EXPECT_EQ(row(0).hostLutPath, defaultFile());

    // The next Apply asks about the file just applied.
    Modals again;
    // With hostLutPath set, Apply now asks. The backup name is the file's base name with .bak.
    menu().onApplyLut(0);
    ASSERT_EQ(again.seen.size(), 1u);
    EXPECT_EQ(again.seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(again.seen[0].title, "Apply LUT");
    EXPECT_EQ(again.seen[0].text, "Overwrite CamMain-Show.cube or write to a new file?");
    EXPECT_EQ(again.seen[0].informative, "Overwrite keeps the previous file as CamMain-Show.bak.");
    QStringList buttons = again.seen[0].buttons;
    // Sorted, so the check does not depend on the order the buttons were added.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "New file …", "Overwrite"}));
    EXPECT_EQ(again.seen[0].defaultButton, "Overwrite");
    EXPECT_EQ(again.seen[0].escapeButton, "Cancel");
    EXPECT_EQ(again.seen[0].styleSheet, QString(orvik::kMessageBoxStyle));
}

TEST_F(SaveLutTest, TheQuestionsButtons)
{
    // The host names main.cube under K/LUTs. main.bak holds "older", to show whether Overwrite
    // moved the current file there.
    integrate("main.cube");
    writeFile(at("K/LUTs/main.cube"), kSwapCube);
    writeFile(at("K/LUTs/main.bak"), "older");
    row(0).gain = 50;
    // Cancel, Escape and a cancelled dialog send nothing and keep the backup. New file writes and
    // sends new.cube without a backup. Overwrite keeps the old main.cube as main.bak and rewrites
    // main.cube.
    struct Case {
        QStringList answers;
        QString written; // empty: nothing sent
        QByteArray backup;
    } const cases[] = {
        {{"Cancel"}, "", "older"},
        {{""}, "", "older"},               // Escape
        {{"New file …", ""}, "", "older"}, // the dialog cancelled
        {{"New file …", at("new.cube")}, at("new.cube"), "older"},
        {{"Overwrite"}, at("K/LUTs/main.cube"), kSwapCube},
    };
    for (const Case& c : cases) {
        const int before = int(runtime.channel->applies.size());
        Modals modals(c.answers);
        menu().onApplyLut(0);
        EXPECT_EQ(int(runtime.channel->applies.size()), before + (c.written.isEmpty() ? 0 : 1))
            << c.answers[0].toStdString();
        EXPECT_EQ(readFile(at("K/LUTs/main.bak")), c.backup) << c.answers[0].toStdString();
        // The original main.cube does not start with TITLE, so only the Overwrite case changes
        // this.
        EXPECT_EQ(readFile(at("K/LUTs/main.cube")).startsWith("TITLE"), c.written == at("K/LUTs/main.cube"))
            << c.answers[0].toStdString();
    }
    EXPECT_TRUE(readFile(at("new.cube")).startsWith("TITLE \"new\""));
}

TEST_F(SaveLutTest, ABackupThatCannotBeWrittenStopsTheApply)
{
    // folder.bak is a folder that holds a file. keep.bak is itself the target, so its backup path
    // is the file itself.
    const struct {
        const char *lut, *backup;
    } cases[] = {{"folder.cube", "K/LUTs/folder.bak"}, {"keep.bak", "K/LUTs/keep.bak"}};
    integrate();
    writeFile(at("K/LUTs/folder.bak/x"), "kept");
    for (const auto& c : cases) {
        const QString target = at(QString("K/LUTs/") + c.lut);
        writeFile(target, "current");
        // Set directly, so Apply asks and Overwrite is chosen.
        row(0).hostLutPath = target;
        Modals modals({"Overwrite"});
        menu().onApplyLut(0);
        ASSERT_EQ(modals.seen.size(), 2u) << c.lut;
        EXPECT_EQ(modals.seen[1].icon, QMessageBox::Warning);
        EXPECT_EQ(modals.seen[1].text,
                  "The previous LUT could not be kept as " + at(c.backup) + " – nothing was overwritten.");
        EXPECT_EQ(readFile(target), "current") << c.lut;
        EXPECT_TRUE(runtime.channel->applies.empty());
    }
    // The folder in the way of the backup keeps its contents.
    EXPECT_EQ(readFile(at("K/LUTs/folder.bak/x")), "kept");
}

TEST_F(SaveLutTest, AHostFileThatIsAFolderFallsBackToTheDefaultFile)
{
    integrate("folder.cube");
    // The host's LUT path is a folder, so Apply asks nothing and writes the default file.
    QDir().mkpath(at("K/LUTs/folder.cube"));
    Modals modals;
    menu().onApplyLut(0);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(readFile(defaultFile()).startsWith("TITLE"));
}

TEST_F(SaveLutTest, RefusedAndUnansweredApplies)
{
    writeFile(at("K/LUTs/main.cube"), kSwapCube);
    integrate("main.cube");
    const QString hostFile = at("K/LUTs/main.cube");
    {
        Modals overwrite({"Overwrite"});
        menu().onApplyLut(0);
    }
    // A refused apply shows the host's text in a warning, and hostLutPath stays on the host's
    // file.
    auto boxes = answer(false, "Camera busy");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, "Kestrane did not accept the LUT:\nCamera busy");
    EXPECT_EQ(row(0).hostLutPath, hostFile);

    // Kestrane goes away before it answers: no box, nothing changes.
    Modals overwrite({"Overwrite"});
    menu().onApplyLut(0);
    Modals modals;
    // End of input with an apply still open: no box, no change.
    runtime.channel->handleEof();
    QTest::qWait(30);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(row(0).hostLutPath, hostFile);
}

TEST_F(SaveLutTest, AnAcceptedApplyForACameraNoLongerInTheRowChangesNoRow)
{
    integrate();
    menu().onApplyLut(0);
    writeFile(at("K/LUTs/other.cube"), kSwapCube);
    // Row 0 now holds CamOther, whose LUT is other.cube, before the reply for CamMain arrives.
    runtime.onContext({{"cams", QJsonArray{QJsonObject{{"id", "CamOther"}, {"lut", "other.cube"}}}}});
    const auto boxes = answer(true, "");
    ASSERT_EQ(boxes.size(), 1u) << "the box still shows";
    EXPECT_EQ(boxes[0].text, "The LUT has been entered in Kestrane (Main):\n" + defaultFile());
    // The box names what was sent, but the row keeps the new camera's file.
    EXPECT_EQ(row(0).hostLutPath, at("K/LUTs/other.cube"));
}

TEST_F(SaveLutTest, ACameraReplacedWhileTheQuestionIsOpenGetsNothingWrittenOrSent)
{
    const QJsonObject other{{"id", "CamOther"}};
    for (const QStringList& answers : {QStringList{"Overwrite"}, QStringList{"New file …", at("new.cube")}}) {
        writeFile(at("K/LUTs/main.cube"), kSwapCube);
        // Each round restores CamMain and its host file.
        integrate("main.cube");
        // Kestrane switches to another setup while the user reads the question.
        QTimer::singleShot(0, [&] { runtime.onContext({{"cams", QJsonArray{other}}}); });
        Modals modals(answers);
        menu().onApplyLut(0);
        EXPECT_EQ(readFile(at("K/LUTs/main.cube")), kSwapCube) << answers[0].toStdString();
        EXPECT_TRUE(runtime.channel->applies.empty()) << answers[0].toStdString();
    }
}

TEST_F(SaveLutTest, ARowGivenAnotherCameraWhileTheSaveDialogIsOpenWritesNothing)
{
    row(0).camId = "CamMain";
    row(0).changed = true;
    // Fires inside the save dialog, after the row's camera was read.
    QTimer::singleShot(0, [this] { row(0).camId = "CamOther"; });
    Modals modals({at("grade.cube")});
    EXPECT_EQ(session->saveLutAs(0), "");
    EXPECT_FALSE(QFileInfo::exists(at("grade.cube"))) << "CamOther's LUT does not go under the name given for CamMain";
    // Nothing was saved, so the edit stays marked.
    EXPECT_TRUE(row(0).changed);
}

} // namespace

namespace {

TEST_F(SaveLutTest, Screenshots)
{
    integrate();
    // The default file exists before Apply, and the test expects a message box to show.
    writeFile(defaultFile(), kSwapCube);
    // For each language, a 20 ms timer looks for the visible box, saves its grab and presses
    // Escape. size stays invalid if no box ever showed.
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        QSize size;
        QTimer shoot;
        QObject::connect(&shoot, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            const QString file = QStringLiteral(TINTREL_BINARY_DIR "/apply-question-%1.png").arg(lang);
            EXPECT_TRUE(box->grab().save(file)) << file.toStdString();
            size = box->size();
            box->escapeButton()->click();
        });
        shoot.start(20);
        menu().onApplyLut(0);
        EXPECT_TRUE(size.isValid()) << lang;
    }
}

// The question before a file the save dialog did not ask about is replaced, in each language.
TEST_F(SaveLutTest, ReplaceQuestionScreenshots)
{
    // The dialog does not ask about grade.v2, so the question shot is the one the program asks for
    // grade.v2.cube.
    const QString grade = dataDir() + "/grade.v2.cube";
    writeFile(grade, kSwapCube);
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        QString shot;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The property makes each dialog answered only once, since the timer keeps firing
            // while it is open.
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !dialog->property("answered").toBool()) {
                dialog->setProperty("answered", true);
                answerFileDialog(*dialog, "grade.v2");
            } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                shot = QStringLiteral(TINTREL_BINARY_DIR "/replace-question-%1.png").arg(orvik::langCode(lang));
                EXPECT_TRUE(box->grab().save(shot)) << shot.toStdString();
                EXPECT_TRUE(box->text().contains("grade.v2.cube")) << box->text().toStdString();
                // Escape declines the replace, so saveLutAs returns "" and the file keeps
                // kSwapCube.
                pressEscape(*box);
            }
        });
        answer.start(20);
        EXPECT_EQ(session->saveLutAs(0), "") << lang;
        EXPECT_FALSE(shot.isEmpty()) << lang;
        EXPECT_EQ(readFile(grade), kSwapCube) << lang;
    }
}

} // namespace
