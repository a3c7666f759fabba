/*
 * Tests how a camera-menu row takes a picture or a LUT file: setImage and loadImage for pictures,
 * and loadLut for .cube files. The WorkflowTest fixture reaches the menu through menu() and its
 * rows through row(i). Modals scripts the answer to each file dialog and message box in turn and
 * records what each showed in seen, so a test can check both the row's state and the order of the
 * dialogs. Some tests change the row's camera from a zero-delay timer, which fires while a modal
 * dialog runs its event loop, to check that the result is then dropped.
 */
#include "kit/IconButton.h"
#include "support/Workflow.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class RowPicturesTest : public WorkflowTest {};

TEST_F(RowPicturesTest, WidePicturesAreStored1920WideInBothFormats)
{
    // Each case pairs a loaded size with the stored size. Wider than 1920 scales down and keeps
    // the aspect ratio, so 3840×400 halves to 1920×200. A width of exactly 1920 stays as is, and
    // 20×10 is not scaled up.
    struct Case {
        QSize size, stored;
    } const cases[] = {{{3840, 400}, {1920, 200}}, {{1920, 30}, {1920, 30}}, {{20, 10}, {20, 10}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(menu().setImage(0, pictureFile("wide.png", c.size, Qt::red)));
        EXPECT_EQ(row(0).source.size(), c.stored) << c.size.width();
        EXPECT_EQ(row(0).display.size(), c.stored) << c.size.width();
        // The source keeps 16 bits per channel while the display copy is 8-bit RGB32, whatever the
        // size.
        EXPECT_EQ(row(0).source.format(), QImage::Format_RGBX64);
        EXPECT_EQ(row(0).display.format(), QImage::Format_RGB32);
    }
}

TEST_F(RowPicturesTest, ANewPictureClearsTheTurnAndShowsItselfOnce)
{
    // A reference, so the checks after the second setImage see the same row's updated state.
    Row& r = row(1);
    ASSERT_TRUE(menu().setImage(1, pictureFile("a.png", {8, 4}, Qt::red)));
    // The first picture adds one entry for row 1 to the shown list.
    EXPECT_EQ(menu().shown, (QList<Menu::Shown>{{1, false}}));
    r.rotateButton->click();
    ASSERT_TRUE(r.rotated);
    // Set by hand to check that a new picture resets the turn but leaves the LUT's changed state
    // alone.
    r.changed = true;

    ASSERT_TRUE(menu().setImage(1, pictureFile("b.png", {8, 4}, Qt::green)));
    EXPECT_FALSE(r.rotated);
    EXPECT_FALSE(r.rotateButton->isChecked());
    // Loading again into the same row does not add a second entry.
    EXPECT_EQ(menu().shown, (QList<Menu::Shown>{{1, false}})) << "the eye was already on";
    EXPECT_EQ(r.fileLabel->text(), "b");
    EXPECT_EQ(r.fileLabel->toolTip(), at("b.png"));
    EXPECT_TRUE(r.changed) << "the LUT state is not the picture's";
}

TEST_F(RowPicturesTest, WithFourPicturesShownANewOneIsNotAddedButTheViewRefreshes)
{
    // Four entries, two for each of rows 0 and 2. The picture for row 1 must not add a fifth, yet
    // onChanged must fire once so the view still redraws.
    menu().shown = {{0, false}, {0, true}, {2, false}, {2, true}};
    menu().rebuild();
    int refreshes = 0;
    // Installed after rebuild, so only the refresh that setImage causes is counted.
    menu().onChanged = [&] { ++refreshes; };
    ASSERT_TRUE(menu().setImage(1, pictureFile("a.png", {8, 4}, Qt::red)));
    EXPECT_EQ(menu().shown.size(), 4);
    EXPECT_FALSE(row(1).sourceEye->isChecked());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(RowPicturesTest, AnUnreadablePictureChangesNothingAndLoadFileSaysWhy)
{
    // Text under a .png name, so the file exists but cannot be decoded.
    writeFile(at("broken.png"), "not a picture");
    QString error;
    // Called directly, setImage gives its reason through the optional error out-parameter.
    EXPECT_FALSE(menu().setImage(0, at("broken.png"), &error));
    EXPECT_EQ(error, "The picture cannot be read.");
    EXPECT_TRUE(row(0).source.isNull());

    // The file dialog is answered with the broken file. The second box joins the path, a blank
    // line and the same reason.
    Modals modals({at("broken.png")});
    menu().loadImage(0);
    ASSERT_EQ(modals.seen.size(), 2u);
    EXPECT_TRUE(modals.seen[0].fileDialog);
    EXPECT_EQ(modals.seen[0].title, "Load file");
    EXPECT_EQ(modals.seen[1].icon, QMessageBox::Warning);
    EXPECT_EQ(modals.seen[1].title, "Load file");
    EXPECT_EQ(modals.seen[1].text, at("broken.png") + "\n\nThe picture cannot be read.");
}

TEST_F(RowPicturesTest, LoadFileStartsInTheStillsFolderWhenIntegrated)
{
    // The Stills folder must exist for the dialog to start in it.
    QDir().mkpath(dataDir() + "/Stills");
    const QString picture = pictureFile("a.png", {8, 4}, Qt::red);
    menu().integrated = true;
    Modals modals({picture});
    menu().loadImage(2);
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].directory, dataDir() + "/Stills");
    EXPECT_EQ(row(2).picturePath, picture);
}

TEST_F(RowPicturesTest, LoadLutReadsTheFileAndMarksTheRowChanged)
{
    writeFile(at("swap.cube"), kSwapCube);
    // Two rounds with the same file: lutGeneration goes 1 then 2, so reloading an unchanged file
    // still counts as a change.
    for (int round = 0; round < 2; ++round) {
        row(0).changed = false;
        Modals modals({at("swap.cube")});
        menu().loadLut(0);
        ASSERT_EQ(modals.seen.size(), 1u);
        EXPECT_EQ(modals.seen[0].title, "Load LUT");
        // n is the grid size read from the file, 2 for kSwapCube.
        EXPECT_EQ(row(0).lut.n, 2);
        EXPECT_EQ(row(0).lutPath, at("swap.cube"));
        EXPECT_EQ(row(0).lutGeneration, round + 1);
        EXPECT_TRUE(row(0).changed) << "also when the same file is loaded again";
        EXPECT_EQ(row(0).lutLabel->text(), "swap");
    }
}

TEST_F(RowPicturesTest, ABrokenLutKeepsTheRowsLut)
{
    writeFile(at("swap.cube"), kSwapCube);
    // Declares a size of 2 but holds a single entry, so reading it fails.
    writeFile(at("broken.cube"), "LUT_3D_SIZE 2\n0 0 0\n");
    {
        Modals first({at("swap.cube")});
        menu().loadLut(0);
    }
    row(0).changed = false;
    Modals modals({at("broken.cube")});
    menu().loadLut(0);
    ASSERT_EQ(modals.seen.size(), 2u);
    // The dialog opens in the folder of the row's current LUT, here the temporary folder.
    EXPECT_EQ(modals.seen[0].directory, temp.path()) << "the folder of the row's LUT file";
    EXPECT_EQ(modals.seen[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(modals.seen[1].text.startsWith("The LUT cannot be read:\n" + at("broken.cube") + "\n\n"));
    EXPECT_EQ(row(0).lutPath, at("swap.cube"));
    EXPECT_EQ(row(0).lut.n, 2);
    // A failed read leaves lutPath, lut and changed as they were before the load.
    EXPECT_FALSE(row(0).changed);
}

TEST_F(RowPicturesTest, LoadingOverAnAutoLutAsksFirst)
{
    // A file with both a 3D and a 1D size header, which makes loadLut show an information box
    // after loading.
    writeFile(at("both.cube"), "LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n0 0 0\n0.5 0.5 0.5\n" + kSwapCube.mid(14));
    row(3).autoLut = true;
    row(3).lut = tintrel::Lut3D::identity(5);
    {
        Modals no;
        menu().loadLut(3);
        ASSERT_EQ(no.seen.size(), 1u);
        EXPECT_EQ(no.seen[0].text, "Discard the Auto-LUT and load a LUT file instead?");
        EXPECT_EQ(row(3).lut.n, 5);
        EXPECT_TRUE(row(3).autoLut);
    }
    // Scripted as Yes to the question, then the file. The third box seen is the note about the two
    // LUT kinds.
    Modals yes({"Yes", at("both.cube")});
    menu().loadLut(3);
    ASSERT_EQ(yes.seen.size(), 3u);
    EXPECT_EQ(yes.seen[2].icon, QMessageBox::Information);
    EXPECT_EQ(yes.seen[2].text, "The file contains a 1D and a 3D LUT. Like OBS, only the 1D part is used.");
    EXPECT_EQ(row(3).lut.n, 33) << "the LUT the reader returned";
    EXPECT_FALSE(row(3).autoLut);
    // The grid is rebuilt later, so the label is waited for and may be briefly null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(3).lutLabel && row(3).lutLabel->text() == "both"; }))
        << "the grid is built again without the Auto-LUT label";
}

TEST_F(RowPicturesTest, ARowGivenAnotherCameraWhileTheDialogIsOpenTakesNothing)
{
    writeFile(at("swap.cube"), kSwapCube);
    const QString picture = pictureFile("p.png", {8, 4}, Qt::red);
    // The camera the row holds when the dialog opens.
    row(0).camId = "CamMain";
    // Kestrane gives the row another camera while the user picks a file.
    QTimer::singleShot(0, [this] { row(0).camId = "CamOther"; });
    {
        Modals modals({at("swap.cube")});
        menu().loadLut(0);
    }
    // The camera changed while the dialog was open, so the chosen file is not applied to the row.
    EXPECT_FALSE(row(0).lut.usable()) << "CamMain's LUT file does not go to CamOther";
    EXPECT_FALSE(row(0).changed);

    // The same check for loadImage, with the camera restored first.
    row(0).camId = "CamMain";
    QTimer::singleShot(0, [this] { row(0).camId = "CamOther"; });
    {
        Modals modals({picture});
        menu().loadImage(0);
    }
    EXPECT_TRUE(row(0).source.isNull());
}

} // namespace
