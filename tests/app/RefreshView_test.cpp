/*
 * Checks how the session fills the LutView on refresh: which pictures and results appear and in
 * what order, when a row's result is computed again, how the auto-LUT page keeps its zoom, and the
 * helpers rowImageKey and lutImage. Set-up writes a swap LUT file that giveSwapLut loads into a
 * row. Tests change row, menu or session fields directly and then call refreshView or toggleEye.
 * shownColours then reads back one colour per tile from a grab of the view.
 */
#include "app/luts/LutFiles.h"
#include "app/view/Preview.h"
#include "support/Workflow.h"

#include <QTest>

namespace {

class RefreshViewTest : public WorkflowTest {
protected:
    // The colour at the centre of each picture the view shows, in tile order.
    QList<QColor> shownColours()
    {
        LutView& view = session->view;
        const QImage shot = view.grab().toImage();
        QList<QColor> out;
        for (const QRect& r : view.imageRects())
            out << shot.pixelColor(view.mapFromGlobal(r.center()));
        return out;
    }

    void loadPicture(int i, QColor colour)
    {
        ASSERT_TRUE(menu().setImage(i, pictureFile(QString("p%1.png").arg(i), {192, 108}, colour)));
    }

    void giveSwapLut(int i)
    {
        // Raising lutGeneration after the load is what tells the refresh that the row's LUT is
        // new; the third test shows that a raised generation alone leads to a new result.
        QString error, note;
        ASSERT_TRUE(readLutFile(at("swap.cube"), row(i).lut, error, note));
        ++row(i).lutGeneration;
    }

    void SetUp() override
    {
        WorkflowTest::SetUp();
        writeFile(at("swap.cube"), kSwapCube);
    }
};

TEST_F(RefreshViewTest, EyesShowPicturesAndResultsInTheOrderTheyWereSwitchedOn)
{
    loadPicture(0, QColor(200, 0, 0));
    loadPicture(1, QColor(0, 200, 0));
    giveSwapLut(0);
    menu().toggleEye(0, true, true);
    // The first two tiles are the two pictures and the third is row 0's result: the swap LUT turns
    // its red 200 into blue 200.
    EXPECT_EQ(shownColours(), (QList<QColor>{QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200)}));

    // A row without a LUT still shows its result: the picture through gain, gamma and saturation.
    row(1).gain = 50;
    menu().toggleEye(1, true, true);
    // Gain 50 acts as a percentage: green 200 becomes 100 in the fourth tile.
    EXPECT_EQ(shownColours().value(3), QColor(0, 100, 0));
}

TEST_F(RefreshViewTest, EyesOfRowsBeyondTheHostsCamerasShowNothing)
{
    loadPicture(0, Qt::red);
    loadPicture(2, Qt::blue);
    // Only rows 0 and 1 belong to the host's cameras here, so the picture loaded into row 2 never
    // appears.
    menu().rowCount = 2;
    session->refreshView();
    EXPECT_EQ(shownColours(), QList<QColor>{QColor(Qt::red)});
}

TEST_F(RefreshViewTest, AResultIsComputedAgainOnlyWhenWhatItShowsChanged)
{
    loadPicture(0, Qt::red);
    loadPicture(1, Qt::green);
    menu().toggleEye(0, true, true);
    menu().toggleEye(1, true, true);
    // A QImage's cacheKey stays the same while the same image data is kept, so equal keys mean no
    // new computation.
    const qint64 first0 = row(0).result.cacheKey();
    const qint64 first1 = row(1).result.cacheKey();
    const qint64 source0 = row(0).source.cacheKey();

    row(0).gamma = 0.5;
    session->refreshView();
    EXPECT_NE(row(0).result.cacheKey(), first0) << "gamma changed";
    EXPECT_EQ(row(1).result.cacheKey(), first1);
    const qint64 second0 = row(0).result.cacheKey();

    // Switching off row 1's eye must leave row 0's result and picture untouched.
    menu().toggleEye(1, false, false); // another row's eye
    EXPECT_EQ(row(0).result.cacheKey(), second0);
    EXPECT_EQ(row(0).source.cacheKey(), source0) << "previews only read the picture";

    // Nothing visible changed apart from the generation counter, and that alone must force a new
    // result.
    ++row(0).lutGeneration;
    session->refreshView();
    EXPECT_NE(row(0).result.cacheKey(), second0) << "a new base LUT";
}

TEST_F(RefreshViewTest, AutoLutPageKeepsZoomWhileLiftAndGainChangeAndPrefersTheFit)
{
    loadPicture(0, QColor(100, 100, 100));
    LutView& view = session->view;
    menu().autoRow = 0;
    session->refreshView();
    view.zoomed = true;
    view.zoom = 3; // the picture from the view's top-left corner

    menu().gain = 200;
    session->refreshView();
    EXPECT_TRUE(view.zoomed);
    EXPECT_EQ(view.zoom, 3);
    // Grey 100 at gain 200 gives 200, and the zoom set by hand survived the refresh.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(200, 200, 200));

    // An identity LUT with every value halved maps each channel to half.
    session->fitLut = tintrel::Lut3D::identity(2);
    for (float& v : session->fitLut.data)
        v *= 0.5f;
    session->fitReady = true;
    ++session->fitGeneration;
    session->refreshView();
    EXPECT_EQ(view.zoom, 3);
    // 50 is grey 100 halved, not the 200 after gain halved to 100: once fitReady is set and
    // fitGeneration raised, the fit LUT takes the place of lift and gain.
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10), QColor(50, 50, 50));
    EXPECT_FALSE(view.marking) << "no card set chosen";
}

TEST_F(RefreshViewTest, PictureIdentity)
{
    // Without a picture the key is empty; with one it begins with the file path and a bar, and
    // turning the row changes it.
    EXPECT_EQ(rowImageKey(row(0)), "");
    loadPicture(0, Qt::red);
    const QString key = rowImageKey(row(0));
    EXPECT_TRUE(key.startsWith(at("p0.png") + "|")) << key.toStdString();
    row(0).rotated = true;
    EXPECT_NE(rowImageKey(row(0)), key);
}

TEST_F(RefreshViewTest, LutImageNeedsAPictureAndAUsableLut)
{
    QImage picture(4, 2, QImage::Format_RGBX64);
    picture.fill(QColor(255, 0, 0));
    // A null picture or a default Lut3D gives a null image. Otherwise a 64-bit input comes back as
    // RGB32, and the identity LUT keeps red at the last pixel.
    EXPECT_TRUE(lutImage(QImage(), tintrel::Lut3D::identity(2)).isNull());
    EXPECT_TRUE(lutImage(picture, tintrel::Lut3D{}).isNull());
    const QImage out = lutImage(picture, tintrel::Lut3D::identity(2));
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    EXPECT_EQ(out.pixelColor(3, 1), QColor(255, 0, 0));
}

} // namespace
