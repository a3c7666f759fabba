/*
 * Tests the camera grid of Menu and the ProgressBar widget. Each test builds a fresh Menu, sets
 * host flags (integrated, stillsAllowed) and Row fields, calls rebuild, and checks what the
 * per-row controls offer. Those controls are the source and result eyes, take, apply, mode,
 * rotate, auto and LUT label, the adjustment spins, and the link buttons placed between adjacent
 * partner cameras. Clicks are checked through the callbacks onChanged and onLink and through the
 * rows' fields. The fixture sets language 1 and size level 1 and puts both back afterwards.
 */
#include "app/Menu.h"
#include "app/ProgressBar.h"
#include "kit/IconButton.h"
#include "kit/Style.h"
#include "kit/Widgets.h"
#include "kit/support/Pixels.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using orvik::IconButton;

// The single red pixel at (0,0) of the grey 4×2 image shows where a rotation moves the picture:
// after a turn it sits at (3,1).
QImage picture()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.setPixelColor(0, 0, Qt::red);
    return image;
}

// The button with this symbol in the cell that holds `sibling`.
IconButton* buttonBeside(QWidget* sibling, orvik::Icon icon)
{
    // Searches every descendant of the sibling's parent widget, which is the "cell". Returns
    // nullptr when no button with that icon is there.
    for (QWidget* w : sibling->parentWidget()->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<IconButton*>(w); b && b->iconKind == icon)
            return b;
    return nullptr;
}

// The kit's widgets carry no meta-object of their own, so they are told apart by their C++ type.
template <class T> int countOf(QWidget* parent)
{
    // Each widget adds 1 when the cast succeeds and 0 otherwise.
    int n = 0;
    for (QWidget* w : parent->findChildren<QWidget*>())
        n += dynamic_cast<T*>(w) != nullptr;
    return n;
}

class CameraGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orvik::g_lang = 1;
        orvik::g_level = 1;
    }
    void TearDown() override
    {
        orvik::g_lang = 0;
        orvik::g_level = 1;
    }
};

TEST_F(CameraGridTest, HostStateDecidesWhatTheControlsOfferAndSay)
{
    // The cases show the rules. Take and mode need integrated, stills allowed and a camera; take
    // also needs the row not to be busy, while mode does not. Apply needs only integrated and a
    // camera. A camera is a row with a camId.
    struct Case {
        const char* name;
        bool integrated, allowed, camera, busy;
        bool take, apply, mode;
        const char *takeTip, *applyTip, *modeTip;
    } const cases[] = {
        {"standalone", false, false, false, false, false, false, false, "Take picture (integrated only)",
         "Apply LUT (integrated only)", "Live result (integrated only)"},
        {"standalone with an id", false, true, true, false, false, false, false, "Take picture (integrated only)",
         "Apply LUT (integrated only)", "Live result (integrated only)"},
        {"integrated, no camera", true, true, false, false, false, false, false, "Take picture (integrated only)",
         "Apply LUT (integrated only)", "Live result (integrated only)"},
        {"integrated with stills", true, true, true, false, true, true, true,
         "Live picture of Main: any key or click takes the picture (3 frames averaged)",
         "Save LUT and apply it in Kestrane (Main)",
         "Result from the still image or live: the current picture of Main through the LUT"},
        {"integrated without stills", true, false, true, false, false, true, false,
         "Take picture: not possible during a stream session", "Save LUT and apply it in Kestrane (Main)",
         "Live result: not possible during a stream session"},
        {"busy", true, true, true, true, false, true, true,
         "Live picture of Main: any key or click takes the picture (3 frames averaged)",
         "Save LUT and apply it in Kestrane (Main)",
         "Result from the still image or live: the current picture of Main through the LUT"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the case in every failure, since the EXPECT lines carry no message of
        // their own.
        SCOPED_TRACE(c.name);
        Menu menu;
        menu.integrated = c.integrated;
        menu.stillsAllowed = c.allowed;
        Row& row = menu.rows[0];
        if (c.camera) {
            row.camId = "CamMain";
            row.name = "Main";
        }
        row.busy = c.busy;
        row.busyText = "Still 2/3";
        row.busyTip = "Waiting for Kestrane";
        // A progress of 1.7 is expected to show as 1.0. The file label shows the path's name with
        // only the last suffix dropped ("cam1.take"), except while busy, when busyText and busyTip
        // take its place.
        row.progress = 1.7;
        row.picturePath = "/pics/cam1.take.png";
        menu.rebuild();

        EXPECT_EQ(menu.rows[1].name, "Camera 2");
        EXPECT_EQ(row.takeButton->isEnabled(), c.take);
        EXPECT_EQ(row.takeButton->toolTip(), c.takeTip);
        IconButton* apply = buttonBeside(row.resultEye, orvik::Icon::ApplyToHost);
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(apply->isEnabled(), c.apply);
        EXPECT_EQ(apply->toolTip(), c.applyTip);
        EXPECT_EQ(row.modeBox->isEnabled(), c.mode);
        EXPECT_EQ(row.modeBox->toolTip(), c.modeTip);
        EXPECT_EQ(row.modeBox->itemText(0), "Still image");
        EXPECT_EQ(row.modeBox->itemText(1), "Live");
        EXPECT_EQ(row.fileLabel->text(), c.busy ? "Still 2/3" : "cam1.take");
        EXPECT_EQ(row.fileLabel->toolTip(), c.busy ? "Waiting for Kestrane" : "/pics/cam1.take.png");
        EXPECT_EQ(row.progressBar->isVisibleTo(&menu), c.busy);
        EXPECT_EQ(row.progressBar->value, 1.0);
        // Without a picture only the loaders and the adjustment work.
        EXPECT_FALSE(row.sourceEye->isEnabled());
        EXPECT_FALSE(row.resultEye->isEnabled());
        EXPECT_FALSE(row.rotateButton->isEnabled());
        EXPECT_FALSE(row.autoButton->isEnabled());
        EXPECT_TRUE(buttonBeside(row.autoButton, orvik::Icon::Folder)->isEnabled());
        // A single camera row has no partner, so no link is built.
        EXPECT_TRUE(menu.links.isEmpty());
    }
}

TEST_F(CameraGridTest, PictureAndLiveModeEnableTheirControls)
{
    Menu menu;
    // Row 0 has a picture, so all of its controls work. Row 1 only shows a live result, so only
    // its result eye is enabled and its mode box sits on Live. In shown, the second member picks
    // the result eye (true) or the source eye (false) of that row.
    menu.rows[0].display = picture();
    menu.rows[1].liveResult = true;
    menu.rows[0].autoLut = true;
    menu.rows[2].lutPath = "/luts/warm.look.cube";
    menu.shown = {{1, true}, {0, false}};
    menu.rebuild();
    const Row& r0 = menu.rows[0];
    const Row& r1 = menu.rows[1];
    EXPECT_TRUE(r0.sourceEye->isEnabled() && r0.resultEye->isEnabled() && r0.rotateButton->isEnabled() &&
                r0.autoButton->isEnabled());
    EXPECT_FALSE(r1.sourceEye->isEnabled());
    EXPECT_TRUE(r1.resultEye->isEnabled());
    EXPECT_EQ(r1.modeBox->currentIndex(), 1);
    EXPECT_TRUE(r0.sourceEye->isChecked());
    EXPECT_FALSE(r0.resultEye->isChecked());
    EXPECT_TRUE(r1.resultEye->isChecked());
    // An automatic LUT is named "Auto-LUT" and gets one CheckBadge. A LUT file shows its name
    // without the last suffix, and no LUT shows "-".
    EXPECT_EQ(r0.lutLabel->text(), "Auto-LUT");
    EXPECT_EQ(countOf<orvik::CheckBadge>(r0.lutLabel->parentWidget()), 1);
    EXPECT_EQ(countOf<orvik::CheckBadge>(menu.rows[2].lutLabel->parentWidget()), 0);
    EXPECT_EQ(menu.rows[2].lutLabel->text(), "warm.look");
    EXPECT_EQ(r1.lutLabel->text(), "-");
}

TEST_F(CameraGridTest, ShowsBetweenOneAndFourRows)
{
    // rowCount is held between 1 and 4: 0 shows one row and 6 shows four. Rows beyond that have no
    // sourceEye built.
    for (const auto& [count, shown] : {std::pair{0, 1}, {1, 1}, {3, 3}, {4, 4}, {6, 4}}) {
        Menu menu;
        menu.rowCount = count;
        menu.rebuild();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(menu.rows[i].sourceEye != nullptr, i < shown) << "row count " << count << ", row " << i;
    }
}

TEST_F(CameraGridTest, AFifthPictureIsRefused)
{
    Menu menu;
    int refreshes = 0;
    menu.onChanged = [&] { ++refreshes; };
    for (Row& r : menu.rows)
        r.display = picture();
    menu.rebuild();
    // Each eye click adds one entry to shown and calls onChanged once. A fifth entry is refused:
    // the eye is unchecked again and nothing is refreshed. Clicking a shown eye again removes its
    // entry, and the order of the others is kept.
    for (Row& r : menu.rows)
        QTest::mouseClick(r.sourceEye, Qt::LeftButton);
    EXPECT_EQ(menu.shown.size(), 4);
    EXPECT_EQ(refreshes, 4);
    QTest::mouseClick(menu.rows[2].resultEye, Qt::LeftButton);
    EXPECT_FALSE(menu.rows[2].resultEye->isChecked());
    EXPECT_EQ(menu.shown.size(), 4);
    EXPECT_EQ(refreshes, 4);
    QTest::mouseClick(menu.rows[1].sourceEye, Qt::LeftButton);
    EXPECT_EQ(menu.shown, (QList<Menu::Shown>{{0, false}, {2, false}, {3, false}}));
    EXPECT_EQ(refreshes, 5);
}

TEST_F(CameraGridTest, AdjustmentMarksTheRowChangedOnlyWhenTheUserEditsIt)
{
    Menu menu;
    int refreshes = 0;
    menu.onChanged = [&] { ++refreshes; };
    menu.rows[1].gain = 150;
    menu.rows[1].gamma = -0.5;
    menu.rows[1].saturation = 2.25;
    menu.rebuild();
    // The lists follow row order, one integer spin and two decimal spins per row, so gains[1],
    // decimals[2] and decimals[3] are row 1's gain, gamma and saturation. Filling the spins in
    // rebuild neither marks the row changed nor calls onChanged.
    const QList<QSpinBox*> gains = menu.findChildren<QSpinBox*>();
    const QList<QDoubleSpinBox*> decimals = menu.findChildren<QDoubleSpinBox*>();
    ASSERT_EQ(gains.size(), 4);
    ASSERT_EQ(decimals.size(), 8);
    EXPECT_EQ(gains[1]->value(), 150);
    EXPECT_EQ(decimals[2]->text(), "-0.50");
    EXPECT_EQ(decimals[3]->value(), 2.25);
    EXPECT_FALSE(menu.rows[1].changed);
    EXPECT_EQ(refreshes, 0);

    struct Case {
        const char* name;
        QAbstractSpinBox* box;
        std::function<bool()> took;
    } const cases[] = {
        {"gain", gains[1], [&] { return menu.rows[1].gain == 151; }},
        {"gamma", decimals[2], [&] { return menu.rows[1].gamma == -0.49; }},
        {"saturation", decimals[3], [&] { return menu.rows[1].saturation == 2.26; }},
    };
    for (const Case& c : cases) {
        menu.rows[1].changed = false;
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_Up);
        EXPECT_TRUE(c.took()) << c.name;
        EXPECT_TRUE(menu.rows[1].changed) << c.name;
    }
    EXPECT_EQ(refreshes, 3);
    EXPECT_FALSE(menu.rows[0].changed);
}

TEST_F(CameraGridTest, RotationTurnsBothPicturesOfARowWithAPicture)
{
    Menu menu;
    int refreshes = 0;
    menu.onChanged = [&] { ++refreshes; };
    Row& row = menu.rows[0];
    row.display = picture();
    row.source = picture().convertToFormat(QImage::Format_RGBX64);
    menu.rebuild();
    // A click turns the display and the source picture together and refreshes once, but does not
    // mark the row changed. rebuild then shows rotated as the button's checked state, and a second
    // click turns the pictures back.
    QTest::mouseClick(row.rotateButton, Qt::LeftButton);
    EXPECT_TRUE(row.rotated);
    EXPECT_EQ(row.display.pixelColor(3, 1), QColor(Qt::red));
    EXPECT_EQ(row.source.pixelColor(3, 1), QColor(Qt::red));
    EXPECT_FALSE(row.changed);
    EXPECT_EQ(refreshes, 1);
    menu.rebuild();
    EXPECT_TRUE(row.rotateButton->isChecked());
    QTest::mouseClick(row.rotateButton, Qt::LeftButton);
    EXPECT_FALSE(row.rotated);
    EXPECT_EQ(row.display.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(CameraGridTest, ApplyButtonShowsTheSmallPictureAtTheSmallestSize)
{
    // No rebuild is run: the constructor already builds row 0. At levels 0, 1 and 2 the small
    // picture is 16, 32 and 32 pixels. The button is int(30 × kLevels[level]) high and half as
    // wide again, using integer division.
    for (const auto& [level, side] : {std::pair{0, 16}, {1, 32}, {2, 32}}) {
        orvik::g_level = level;
        Menu menu;
        IconButton* apply = buttonBeside(menu.rows[0].resultEye, orvik::Icon::ApplyToHost);
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(apply->image.size(), QSize(side, side)) << "level " << level;
        EXPECT_EQ(apply->height(), int(30 * orvik::kLevels[level]));
        EXPECT_EQ(apply->width(), int(30 * orvik::kLevels[level]) * 3 / 2);
    }
}

// The link button's centre: on the upper camera cell's vertical axis, on the border between the two rows.
void expectOnBorder(const Menu& menu, const char* where)
{
    // Integer halving can leave the centre one pixel off. For example, with up spanning x 10..109
    // and a 24-wide button, x is 59 − 12 = 47. The last two checks therefore allow a difference of
    // 1.
    ASSERT_EQ(menu.links.size(), 1) << where;
    const Menu::Link& link = menu.links[0];
    const QRect up = link.upper->geometry();
    const QRect low = link.lower->geometry();
    const QRect b = link.button->geometry();
    EXPECT_EQ(b.x(), (up.left() + up.right()) / 2 - b.width() / 2) << where;
    EXPECT_EQ(b.y(), (up.bottom() + low.top()) / 2 - b.height() / 2) << where;
    EXPECT_LE(std::abs(b.center().x() - up.center().x()), 1) << where;
    EXPECT_LE(std::abs(b.center().y() - up.bottom()), 1) << where;
    EXPECT_TRUE(link.button->isVisible()) << where;
}

TEST_F(CameraGridTest, LinkButtonSitsOnTheBorderOfPartnerCells)
{
    // The menu is moved onto a screen of that height when one exists; otherwise it stays where it
    // is and is checked there. Only rows 0 and 1 hold partner ids, so exactly one link exists
    // across the three rows.
    for (const int height : {1080, 2160}) {
        Menu menu;
        menu.integrated = true;
        menu.stillsAllowed = true;
        menu.rows[0].camId = "CamMain";
        menu.rows[1].camId = "CamPrompter";
        menu.rows[2].camId = "CamDroid";
        menu.rowCount = 3;
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry().height() == height)
                menu.move(s->geometry().topLeft() + QPoint(100, 100));
        menu.rebuild();
        menu.show();
        const std::string where = std::to_string(height) + " lines";
        ASSERT_EQ(menu.links.size(), 1);
        EXPECT_EQ(menu.links[0].button->toolTip(),
                  "Link Camera 1 and Camera 2: both live side by side, one key press captures both (purple = linked)");
        // Placed again on the next turn, once the layout has settled.
        QCoreApplication::processEvents();
        expectOnBorder(menu, where.c_str());

        // A longer file text (as while a picture is taken) widens the camera column and the menu.
        const int oldX = menu.links[0].button->x();
        const int oldWidth = menu.width();
        menu.rows[0].fileLabel->setText("A much longer text than any file name");
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.width() > oldWidth; })) << where;
        EXPECT_NE(menu.links[0].button->x(), oldX) << where;
        expectOnBorder(menu, (where + " after a resize").c_str());
    }
}

TEST_F(CameraGridTest, LinkButtonLinksBothRows)
{
    Menu menu;
    menu.integrated = true;
    menu.rows[0].camId = "CamOverhead";
    menu.rows[1].camId = "CamDroid";
    // Without stills allowed the link button exists but is disabled. After enabling them and
    // rebuilding, one click sets linked on both rows, calls onLink once with (0, 1, true) and
    // leaves the button checked after the next rebuild.
    menu.rebuild();
    ASSERT_EQ(menu.links.size(), 1);
    EXPECT_FALSE(menu.links[0].button->isEnabled()) << "not during a stream session";
    menu.stillsAllowed = true;
    menu.rebuild();
    std::vector<std::tuple<int, int, bool>> calls;
    menu.onLink = [&](int row, int partner, bool on) { calls.emplace_back(row, partner, on); };
    QTest::mouseClick(menu.links[0].button, Qt::LeftButton);
    EXPECT_TRUE(menu.rows[0].linked && menu.rows[1].linked);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_tuple(0, 1, true));
    menu.rebuild();
    EXPECT_TRUE(menu.links[0].button->isChecked());
}

TEST_F(CameraGridTest, PartnersMustBeAdjacentWithTheUpperRowFirst)
{
    // Two partner ids form a link only in adjacent rows. Either order of the two works, an empty
    // row between them breaks the pair, and ids are compared case-sensitively. Four such rows form
    // two links.
    struct Case {
        QStringList ids;
        int links;
    } const cases[] = {
        {{"CamMain", "CamPrompter"}, 1},
        {{"CamPrompter", "CamMain"}, 1},
        {{"CamPrompter", "", "CamMain"}, 0},
        {{"cammain", "CamPrompter"}, 0},
        {{"CamMain", "CamPrompter", "CamOverhead", "CamDroid"}, 2},
    };
    for (const Case& c : cases) {
        Menu menu;
        menu.integrated = true;
        for (int i = 0; i < c.ids.size(); ++i)
            menu.rows[i].camId = c.ids[i];
        menu.rebuild();
        EXPECT_EQ(menu.links.size(), c.links) << c.ids.join(",").toStdString();
    }
}

TEST(ProgressBar, PaintsTroughAndBar)
{
    ProgressBar bar;
    // With a 122-wide bar at 0.5, x 30 falls inside the lilac bar and x 90 in the translucent
    // white trough. Row 1 lies above the trough and stays fully transparent.
    bar.resize(122, 16);
    bar.value = 0.5;
    QImage shot(bar.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    bar.render(&shot, {}, {}, QWidget::DrawChildren);
    // Trough rows 4 .. 11; the bar covers the first 60 columns after the 1-pixel margin.
    EXPECT_TRUE(pixels::near(shot.pixelColor(30, 8), orvik::kLilac)) << pixels::text(shot.pixelColor(30, 8));
    EXPECT_TRUE(pixels::near(shot.pixelColor(90, 8), QColor(255, 255, 255, 45)))
        << pixels::text(shot.pixelColor(90, 8));
    EXPECT_EQ(shot.pixelColor(30, 1).alpha(), 0);
}

} // namespace
