/*
 * Checks how the "context" of Kestrane's start message becomes camera rows. Each test passes a
 * context to runtime.onContext, as the runtime does, and collects the boxes that Modals records.
 * SetUp writes readable LUTs under root "K" and one outside it, plus a broken one. The tests cover
 * which cameras make rows, how host LUT paths resolve, how rows beyond the count reset, and what
 * happens to unusable input.
 */
#include "support/Workflow.h"

#include <QJsonArray>
#include <QTest>

namespace {

class ApplyContextTest : public WorkflowTest {
protected:
    void SetUp() override
    {
        WorkflowTest::SetUp();
        root = at("K");
        writeFile(root + "/LUTs/main.cube", kSwapCube);
        writeFile(root + "/LUTs/x.cube", kSwapCube);
        writeFile(at("abs.cube"), kSwapCube);
        // A file holding only a size line, so reading it as a LUT fails.
        writeFile(root + "/LUTs/broken.cube", "LUT_3D_SIZE 2\n");
    }

    // Fields left empty are omitted, so the tests can build cameras without a name or LUT.
    static QJsonObject cam(const QString& id, const QString& name = {}, const QString& lut = {})
    {
        QJsonObject o{{"id", id}};
        if (!name.isEmpty())
            o["name"] = name;
        if (!lut.isEmpty())
            o["lut"] = lut;
        return o;
    }

    // Hands the context to the session as the runtime would, and lets the deferred box show.
    std::vector<Modals::Seen> apply(const QJsonObject& context)
    {
        Modals modals;
        runtime.onContext(context);
        QTest::qWait(30);
        return modals.seen;
    }

    QString root;
};

TEST_F(ApplyContextTest, CamerasBecomeRowsWithTheirLuts)
{
    connect({{"type", "start"}, {"root", root}});
    // Cases in order: a normal camera, one without an id (dropped), and an id differing only in
    // case with no name, whose LUT path uses the %kestraneroot% form with spaces and backslashes.
    // Then an absolute LUT path, a blank LUT, and a fifth usable camera, which gets no row because
    // the rows stop at four.
    const QJsonArray cams{cam("CamMain", "Main", "main.cube"),
                          cam("", "no id", "x.cube"),
                          cam("cammain", "", " %kestraneroot%\\LUTs\\x.cube "),
                          cam("Abs", "A", at("abs.cube")),
                          cam("Blank", "B", "   "),
                          cam("Fifth", "F", "main.cube")};
    const auto boxes = apply({{"cam", "CamMain"}, {"cams", cams}, {"stillsAllowed", true}});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(session->hostRoot, root);
    EXPECT_EQ(menu().rowCount, 4);
    EXPECT_TRUE(menu().integrated);
    EXPECT_TRUE(menu().stillsAllowed);
    // n is the loaded LUT's size (the cube files hold 2), or 0 without a LUT; lutGeneration is 1
    // once a LUT was loaded.
    struct Expect {
        const char *id, *name;
        bool current;
        QString lutPath;
        int n;
    } const expected[] = {
        {"CamMain", "Main", true, root + "/LUTs/main.cube", 2},
        {"cammain", "cammain", false, root + "/LUTs/x.cube", 2},
        {"Abs", "A", false, at("abs.cube"), 2},
        {"Blank", "B", false, "", 0},
    };
    for (int i = 0; i < 4; ++i) {
        const Expect& e = expected[i];
        EXPECT_EQ(row(i).camId, e.id) << i;
        EXPECT_EQ(row(i).name, e.name) << i;
        EXPECT_EQ(row(i).hostCurrent, e.current) << i;
        EXPECT_EQ(row(i).lutPath, e.lutPath) << i;
        EXPECT_EQ(row(i).hostLutPath, e.lutPath) << i;
        EXPECT_EQ(row(i).lut.n, e.n) << i;
        EXPECT_EQ(row(i).lutGeneration, e.n ? 1 : 0) << i;
    }
}

TEST_F(ApplyContextTest, FewerCamerasResetTheOtherRowsAndEveryChangedFlag)
{
    // All four rows start changed and with a gain of 150, so the reset is visible on every one of
    // them.
    for (int i = 0; i < 4; ++i) {
        row(i).changed = true;
        row(i).gain = 150;
    }
    menu().shown = {{3, false}};
    apply({{"cams", QJsonArray{cam("A"), cam("B")}}});
    EXPECT_EQ(menu().rowCount, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(row(i).changed) << i;
        EXPECT_EQ(row(i).gain, 100) << i;
    }
    // Rows beyond the two cameras return to their defaults: no id and a numbered name.
    EXPECT_EQ(row(2).camId, "");
    EXPECT_EQ(row(3).name, "Camera 4");
    EXPECT_TRUE(menu().shown.isEmpty());
}

TEST_F(ApplyContextTest, AContextWithoutUsableCamerasKeepsTheRowsAndTheirChanges)
{
    // Three contexts with no usable camera: an empty array, an array holding only an id-less
    // camera and a number, and a string in place of an array.
    const QJsonValue noCameras[] = {QJsonArray{}, QJsonArray{cam(""), QJsonValue(3)}, QJsonValue("CamMain")};
    for (const QJsonValue& cams : noCameras) {
        menu().rowCount = 3;
        row(1).changed = true;
        row(1).gain = 150;
        menu().shown = {{1, false}};
        apply({{"cams", cams}, {"stillsAllowed", "true"}});
        EXPECT_EQ(menu().rowCount, 3);
        EXPECT_TRUE(row(1).changed);
        EXPECT_EQ(row(1).gain, 150);
        EXPECT_TRUE(menu().integrated);
        EXPECT_FALSE(menu().stillsAllowed) << "a string is not true";
        EXPECT_TRUE(menu().shown.isEmpty());
    }
}

TEST_F(ApplyContextTest, UnreadableLutsAreListedInOneBoxAndTheRowsHaveNoLut)
{
    // The missing and the broken LUT appear in one box; the readable one in between still loads.
    connect({{"root", root}});
    const auto boxes = apply({{"cams", QJsonArray{cam("C1", "Cam 1", "missing.cube"), cam("OK", "", "main.cube"),
                                                  cam("C2", "Cam 2", "broken.cube")}}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].title, "Load LUT");
    // The broken file's reason is taken from the box itself, so only its surrounding text is
    // checked.
    EXPECT_EQ(boxes[0].text, "This LUT from Kestrane cannot be read (result without LUT):\n\n"
                             "Cam 1: " +
                                 root +
                                 "/LUTs/missing.cube (No such file or directory)\n"
                                 "Cam 2: " +
                                 root + "/LUTs/broken.cube (" + boxes[0].text.section("broken.cube (", 1));
    EXPECT_FALSE(row(0).lut.usable());
    EXPECT_EQ(row(0).lutPath, root + "/LUTs/missing.cube");
    EXPECT_TRUE(row(1).lut.usable());
    EXPECT_FALSE(row(2).lut.usable());
}

TEST_F(ApplyContextTest, WithoutAKnownRootAHostPathNamesNoFile)
{
    // A file where the bare expansion would look.
    const auto boxes = apply({{"cams", QJsonArray{cam("C", "Cam", "%KestraneRoot%/LUTs/a.cube")}}});
    // With no root to expand against, the path is kept as written.
    EXPECT_EQ(row(0).lutPath, "%KestraneRoot%/LUTs/a.cube");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("Cam: %KestraneRoot%/LUTs/a.cube (")) << boxes[0].text.toStdString();
}

TEST_F(ApplyContextTest, ReplacingTheAutoLutRowLeavesThePageWithoutItsStash)
{
    writeFile(at("swap.cube"), kSwapCube);
    row(0).lutPath = at("swap.cube");
    row(0).lut = tintrel::Lut3D::identity(3);
    // The auto mode is entered on row 0 first, so the context replaces the row it works on.
    menu().enterAuto(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu().autoRow == 0; }));
    apply({{"cams", QJsonArray{cam("A")}}});
    EXPECT_EQ(menu().autoRow, -1);
    EXPECT_TRUE(menu().stashLutPath.isEmpty());
    EXPECT_EQ(row(0).camId, "A");
    EXPECT_TRUE(row(0).lutPath.isEmpty()) << "the replaced camera's LUT did not come back";
    EXPECT_FALSE(row(0).lut.usable());
}

} // namespace
