/*
 * Tests the Menu: row naming per language, partner rows, the auto-LUT page, and the close
 * question. enterAuto stashes a row's LUT state and clears it, and the page opens on a later turn
 * of the event loop, so tests wait with qWaitFor. The back button, or exitAuto, then either
 * restores the stash or keeps what the fit left. confirmClose asks about changed rows in use
 * through a message box, which Boxes records and answers, and it sets g_quitConfirmed so later
 * close paths do not ask again.
 */
#include "app/Menu.h"
#include "app/support/Boxes.h"
#include "app/support/Seed.h"
#include "kit/IconButton.h"
#include "kit/Style.h"
#include <QMessageBox>

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 1 gives English texts, which most expectations use. The close flag is cleared
        // so each test starts with the question unanswered.
        orvik::g_lang = 1;
        g_quitConfirmed = false;
    }
    void TearDown() override
    {
        orvik::g_lang = 0;
        g_quitConfirmed = false;
    }
};

TEST_F(MenuTest, RowsWithoutHostCameraAreNamedByNumber)
{
    Menu menu;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu.rows[i].name, QString("Camera %1").arg(i + 1));
    // A row with a camId keeps the name it was given; only rows without one are renamed by
    // rebuild, here into German.
    menu.rows[1].camId = "CamMain";
    menu.rows[1].name = "Main %1";
    orvik::g_lang = 0;
    menu.rebuild();
    EXPECT_EQ(menu.rows[0].name, "Kamera 1");
    EXPECT_EQ(menu.rows[1].name, "Main %1");
    EXPECT_EQ(menu.title(), "LUT bearbeiten");
}

// CamMain pairs with CamPrompter and CamDroid with CamOverhead in either direction, wherever their
// rows sit. The result is -1 if the ids differ only in case, if either row is beyond rowCount, or
// if the row index is out of range.
TEST_F(MenuTest, PartnerRows)
{
    struct Case {
        QStringList ids;
        int rowCount;
        int row;
        int partner;
    } const cases[] = {
        {{"CamMain", "CamPrompter"}, 4, 0, 1},     {{"CamMain", "CamPrompter"}, 4, 1, 0},
        {{"CamPrompter", "", "CamMain"}, 4, 0, 2}, {{"CamDroid", "CamOverhead"}, 4, 0, 1},
        {{"cammain", "CamPrompter"}, 4, 0, -1}, // ids are compared case-sensitively
        {{"CamMain", "CamPrompter"}, 1, 0, -1}, // the partner's row is not in use
        {{"CamMain", "CamPrompter"}, 6, 0, 1},     {{"CamMain", "CamPrompter"}, 4, 4, -1},
        {{"CamMain", "CamPrompter"}, 6, 5, -1},    {{"CamMain", "CamPrompter"}, 4, -1, -1},
        {{"CamOther", "CamPrompter"}, 4, 0, -1},
    };
    for (const Case& c : cases) {
        Menu menu;
        menu.rowCount = c.rowCount;
        for (int i = 0; i < c.ids.size(); ++i)
            menu.rows[i].camId = c.ids[i];
        EXPECT_EQ(menu.partnerRow(c.row), c.partner) << c.ids.join(",").toStdString() << " row " << c.row;
    }
}

TEST_F(MenuTest, AutoLutPageKeepsTheRowsLutAndGivesItBackOnBack)
{
    Menu menu;
    int pageChanges = 0;
    menu.onPageChanged = [&] { ++pageChanges; };
    Row& row = menu.rows[2];
    row.display = QImage(8, 8, QImage::Format_RGB32);
    row.lut = tintrel::Lut3D::identity(2);
    row.lutPath = "/luts/cam3.cube";
    row.autoLut = true;
    row.changed = true;
    row.lutGeneration = 5;
    // The lift is expected back at 0 once the page is open.
    menu.lift = 7;
    useSeedSets(); // the chosen set must exist, or the page drops the choice
    menu.cardSetChoice = 2;

    // Entering clears the row's LUT, path and auto flag but keeps changed, and the page switch
    // itself is deferred, so autoRow is still -1 right after the call.
    menu.enterAuto(2);
    EXPECT_FALSE(row.lut.usable());
    EXPECT_TRUE(row.lutPath.isEmpty());
    EXPECT_FALSE(row.autoLut);
    EXPECT_TRUE(row.changed);
    EXPECT_EQ(menu.autoRow, -1) << "the page changes on the next turn";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageChanges == 1; }));
    EXPECT_EQ(menu.autoRow, 2);
    EXPECT_EQ(menu.title(), QString("Auto-LUT · Camera 3"));
    EXPECT_EQ(menu.lift, 0);
    EXPECT_EQ(menu.cardSetChoice, 2);
    ASSERT_NE(menu.backButton, nullptr);

    // Back restores the stashed LUT, path and auto flag. lutGeneration ends at 7, not the 5 it
    // had, and the row widgets are rebuilt, giving the row a fresh autoButton.
    menu.backButton->click();
    EXPECT_EQ(menu.autoRow, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageChanges == 2; }));
    EXPECT_EQ(row.lut.n, 2);
    EXPECT_EQ(row.lutPath, "/luts/cam3.cube");
    EXPECT_TRUE(row.autoLut);
    EXPECT_TRUE(row.changed);
    EXPECT_EQ(row.lutGeneration, 7);
    EXPECT_EQ(menu.title(), "Edit LUT");
    EXPECT_NE(menu.rows[2].autoButton, nullptr);
}

// The second click arrives before the page from the first has opened. Only the first row's page
// opens, and after Back every row still has its own LUT and path, with none taken from the stash.
TEST_F(MenuTest, AutoLutClicksBeforeThePageOpensKeepEveryRowsLut)
{
    // A double click, or clicks on two rows, handled in one turn of a busy event loop.
    const struct {
        int first, second;
    } cases[] = {{1, 1}, {1, 0}};
    for (const auto& c : cases) {
        Menu menu;
        for (int i : {0, 1}) {
            menu.rows[i].display = QImage(8, 8, QImage::Format_RGB32);
            menu.rows[i].lut = tintrel::Lut3D::identity(2 + i);
            menu.rows[i].lutPath = QString("/luts/cam%1.cube").arg(i);
        }
        menu.rebuild();
        menu.rows[c.first].autoButton->click();
        menu.rows[c.second].autoButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.backButton != nullptr; }));
        EXPECT_EQ(menu.autoRow, c.first);
        menu.backButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.rows[0].autoButton != nullptr; }));
        for (int i : {0, 1}) {
            EXPECT_EQ(menu.rows[i].lut.n, 2 + i) << c.first << c.second << " row " << i;
            EXPECT_EQ(menu.rows[i].lutPath, QString("/luts/cam%1.cube").arg(i)) << c.first << c.second;
        }
    }
}

TEST_F(MenuTest, LeavingWithTheFitKeepsTheRowAsTheFitLeftIt)
{
    Menu menu;
    menu.rows[0].lut = tintrel::Lut3D::identity(2);
    menu.enterAuto(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.autoRow == 0; }));
    menu.rows[0].lut = tintrel::Lut3D::identity(3);
    // Leaving with false keeps the LUT the fit set, with n of 3, instead of the stashed one, and
    // the stash is emptied.
    menu.exitAuto(false);
    EXPECT_EQ(menu.rows[0].lut.n, 3);
    EXPECT_FALSE(menu.stashLut.usable());
}

TEST_F(MenuTest, CloseQuestionNamesTheChangedRowsInUseOnce)
{
    Menu menu;
    menu.rows[0].changed = true;
    menu.rows[2].changed = true;
    menu.rows[3].changed = true;
    // Row 3 is changed but lies beyond rowCount, so only Camera 1 and Camera 3 are named.
    menu.rowCount = 3;
    {
        // Boxes records every box shown while it exists in seen, and answers No by default; an
        // argument of true answers Yes.
        Boxes no;
        EXPECT_FALSE(menu.confirmClose());
        ASSERT_EQ(no.seen.size(), 1u);
        EXPECT_EQ(no.seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(no.seen[0].title, "Tintrel");
        EXPECT_EQ(no.seen[0].text, "The LUT changes of Camera 1, Camera 3 have not been saved. Close anyway?");
        EXPECT_FALSE(g_quitConfirmed);
    }
    {
        Boxes yes(true);
        EXPECT_TRUE(menu.confirmClose());
        // Answering No left g_quitConfirmed false, so the question comes again, and Yes then sets
        // the flag.
        EXPECT_EQ(yes.seen.size(), 1u) << "No leaves the question to be asked again";
        EXPECT_TRUE(g_quitConfirmed);
    }
    // Later close paths pass without a box.
    Boxes none;
    // With the flag set, both functions pass even for unsaved rows, and no box appears.
    EXPECT_TRUE(menu.confirmUnsavedRows());
    EXPECT_TRUE(confirmDiscard(&menu, {"Camera 2"}));
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(MenuTest, NothingUnsavedClosesWithoutAQuestion)
{
    Menu menu;
    // The only changed row is not in use, so nothing counts as unsaved and the close is confirmed
    // silently.
    menu.rows[3].changed = true;
    menu.rowCount = 3;
    Boxes none;
    EXPECT_TRUE(menu.confirmClose());
    EXPECT_TRUE(g_quitConfirmed);
    EXPECT_TRUE(none.seen.empty());
}

TEST_F(MenuTest, NamesFromOutsideAreInsertedAsTheyAre)
{
    Menu menu;
    menu.rows[0].camId = "CamA";
    // A "%2" in a row name must appear literally in the question, not be taken as an argument
    // placeholder.
    menu.rows[0].name = "A %2";
    menu.rows[1].camId = "CamB";
    menu.rows[1].name = "B";
    menu.rows[0].changed = menu.rows[1].changed = true;
    Boxes no;
    menu.confirmClose();
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].text, "The LUT changes of A %2, B have not been saved. Close anyway?");
}

} // namespace
