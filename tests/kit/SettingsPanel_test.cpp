/*
 * Checks the settings panel through its public boxes, labels and hooks: the item texts of the
 * three combo boxes, the form labels, the window flags, the style sheet that restyle builds from a
 * unit, and which changes reach the onMonitor, onLevel, onLanguage and onMoveOption hooks. A Spy
 * records each hook call as a short text, so a whole sequence can be compared at once. The fixture
 * sets the globals g_level and g_lang before each case and resets them after, since a panel reads
 * them when it is built or relocalized. Painting checks grab the shown panel and compare pixel
 * colours within a tolerance.
 */
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "support/Pixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using orvik::SettingsPanel;
using pixels::near;
using pixels::text;

// Collects the item texts of a combo box in index order, so a whole list can be compared in one
// expectation; an empty box gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Looks up the label paired with the field in the panel's form layout; a row without a QLabel
// gives an empty string.
QString labelOf(const SettingsPanel& panel, QWidget* field)
{
    const auto* label = qobject_cast<QLabel*>(panel.findChild<QFormLayout*>()->labelForField(field));
    return label ? label->text() : QString();
}

// Every hook call, in order.
struct Spy {
    // One entry per hook call, such as "level 1", in the order the hooks fired.
    QStringList calls;
    // Assigns all four hooks, replacing whatever the panel held before; the move flag comes out as
    // 0 or 1, as the expected "move 0" shows.
    void attach(SettingsPanel& panel)
    {
        panel.onMonitor = [this](int i) { calls << QStringLiteral("monitor %1").arg(i); };
        panel.onLevel = [this](int i) { calls << QStringLiteral("level %1").arg(i); };
        panel.onLanguage = [this](int i) { calls << QStringLiteral("language %1").arg(i); };
        panel.onMoveOption = [this](bool on) { calls << QStringLiteral("move %1").arg(on); };
    }
};

class SettingsPanelTest : public ::testing::Test {
protected:
    // Level 1 is Medium and language 1 is English in the panel's lists, so a fresh panel's strings
    // and sizes do not depend on the case before.
    void SetUp() override
    {
        orvik::g_level = 1;
        orvik::g_lang = 1;
    }
    // Leaves the level at Medium and the language at the first entry, Deutsch, for whatever runs
    // next.
    void TearDown() override
    {
        orvik::g_level = 1;
        orvik::g_lang = 0;
    }
};

TEST_F(SettingsPanelTest, ListsTheScreensTheSizesAndTheLanguages)
{
    // Read when the panel is built, which is why the level box starts at index 2.
    orvik::g_level = 2;
    SettingsPanel panel;
    // The test screens have neither manufacturer nor model: their system names stand in.
    EXPECT_EQ(items(panel.monitorBox), QStringList({"1: HD, 1920x1080", "2: UHD, 3840x2160"}));
    EXPECT_EQ(items(panel.levelBox), QStringList({"Small", "Medium", "Large"}));
    EXPECT_EQ(panel.levelBox->currentIndex(), 2) << "the current menu size";
    EXPECT_EQ(items(panel.languageBox), QStringList({"Deutsch", "English", QString::fromUtf8("Français")}));
    EXPECT_EQ(panel.titleLabel->objectName(), "title");
    EXPECT_EQ(panel.titleLabel->text(), orvik::L("Settings"));
    EXPECT_EQ(labelOf(panel, panel.monitorBox), orvik::L("Monitor:"));
    EXPECT_EQ(labelOf(panel, panel.levelBox), orvik::L("Menu size:"));
    EXPECT_EQ(labelOf(panel, panel.languageBox), orvik::L("Language:"));
    EXPECT_FALSE(panel.findChild<QFormLayout*>()->isRowVisible(panel.moveOptionBox));
    EXPECT_FALSE(panel.isVisible());
    // No restyle has run yet, so the style sheet is still empty.
    EXPECT_TRUE(panel.styleSheet().isEmpty());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(panel.windowType(), Qt::Tool);
}

TEST_F(SettingsPanelTest, OnlyTheUsersChoicesReachTheHooks)
{
    SettingsPanel panel;
    panel.restyle(1.0);
    // Shown and exposed so that the key and mouse events below reach the boxes.
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    Spy spy;
    spy.attach(panel);

    // Pushed in by code: no hook.
    panel.setMonitor(1);
    panel.setLevel(0);
    panel.setLanguage(2);
    panel.setMoveOption(true, true);
    EXPECT_EQ(spy.calls, QStringList());
    EXPECT_EQ(panel.monitorBox->currentIndex(), 1);
    EXPECT_EQ(panel.levelBox->currentIndex(), 0);
    EXPECT_EQ(panel.languageBox->currentIndex(), 2);
    EXPECT_TRUE(panel.moveOptionBox->isChecked());

    // The user's choices, each told once.
    QTest::keyClick(panel.monitorBox, Qt::Key_Up);
    // From the pushed-in state: monitor 1 up to 0, level 0 down to 1, language 2 up to 1, and the
    // checked box clicked off, one hook call each.
    QTest::keyClick(panel.levelBox, Qt::Key_Down);
    QTest::keyClick(panel.languageBox, Qt::Key_Up);
    QTest::mouseClick(panel.moveOptionBox, Qt::LeftButton, {}, QPoint(4, panel.moveOptionBox->height() / 2));
    EXPECT_EQ(spy.calls, QStringList({"monitor 0", "level 1", "language 1", "move 0"}));

    // Choosing what is already chosen changes nothing and tells nothing.
    spy.calls.clear();
    // The monitor box is already at index 0, so Up cannot move it; setting the level box to its
    // own index is likewise no change.
    QTest::keyClick(panel.monitorBox, Qt::Key_Up);
    panel.levelBox->setCurrentIndex(panel.levelBox->currentIndex());
    EXPECT_EQ(spy.calls, QStringList());
}

TEST_F(SettingsPanelTest, LanguageIsClampedToTheThreeLanguages)
{
    SettingsPanel panel;
    const struct {
        int given, shown;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    for (const auto& c : cases) {
        panel.setLanguage(c.given);
        EXPECT_EQ(panel.languageBox->currentIndex(), c.shown) << c.given;
    }
    panel.setLanguageEnabled(false);
    EXPECT_FALSE(panel.languageBox->isEnabled());
    panel.setLanguageEnabled(true);
    EXPECT_TRUE(panel.languageBox->isEnabled());
}

TEST_F(SettingsPanelTest, RestyleSizesEverythingInTheUnit)
{
    struct Case {
        double unit;
        const char* arrow; // the arrow's side and top borders
    } const cases[] = {
        {1.5, "border-left:7px solid rgba(255,255,255,1);border-right:7px solid rgba(255,255,255,1);"
              "border-top:8px solid #222;"},
        {0.6, "border-left:3px solid rgba(255,255,255,1);border-right:3px solid rgba(255,255,255,1);"
              "border-top:4px solid #222;"},
        {0.5, "border-left:3px solid rgba(255,255,255,1);border-right:3px solid rgba(255,255,255,1);"
              "border-top:4px solid #222;"},
    };
    for (const Case& c : cases) {
        const double x = c.unit;
        const std::string name = "unit " + std::to_string(x);
        SettingsPanel panel;
        panel.restyle(x);
        // With unit 1.5 the font is int(22.5) = 22 px, the box min-width 225 px, and the close
        // button 39 px square; units 0.6 and 0.5 must both give 3 px side borders and a 4 px top
        // border on the arrow.
        EXPECT_EQ(panel.scale, x) << name;
        const QString sheet = panel.styleSheet();
        EXPECT_TRUE(sheet.contains(c.arrow)) << name << ": " << sheet.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("font-size:%1px;").arg(int(15 * x)))) << name;
        EXPECT_TRUE(sheet.contains(QStringLiteral("min-width:%1px;").arg(int(150 * x)))) << name;
        // The top margin sums 13 and 16 units before truncating: unit 1.5 gives int(43.5) = 43,
        // not 19 + 24 = 43 by luck only; unit 0.6 gives int(17.4) = 17 where separate truncation
        // would give 7 + 9 = 16.
        EXPECT_EQ(panel.layout()->contentsMargins(),
                  QMargins(int(20 * x), int(13 * x + 16 * x), int(20 * x), int(18 * x)))
            << name;
        EXPECT_EQ(panel.layout()->spacing(), int(12 * x)) << name;
        // The panel has a fixed size, equal to its size hint once restyled.
        EXPECT_EQ(panel.minimumSize(), panel.maximumSize()) << name;
        EXPECT_EQ(panel.size(), panel.sizeHint()) << name;
        const int side = int(26 * x);
        EXPECT_EQ(panel.closeButton->size(), QSize(side, side)) << name;
        // The close button's right edge sits 21 units in from the panel's right and its centre at
        // int(13 units) + 1; at unit 1.5, side 39, its top is 19 + 1 - 19 = 1.
        EXPECT_EQ(panel.closeButton->pos(), QPoint(int(panel.width() - 21 * x - side), int(13 * x) + 1 - side / 2))
            << name;
    }
}

TEST_F(SettingsPanelTest, PaintsTheLightFrame)
{
    SettingsPanel panel;
    panel.restyle(1.5);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage img = pixels::shot(panel);
    // The corner pixel stays fully transparent, so the painted frame does not reach the window's
    // corner.
    EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
    const QPoint in(panel.width() / 2, panel.height() - 10); // under the content, over the bottom margin
    EXPECT_TRUE(near(img.pixelColor(in), QColor(245, 245, 245))) << text(img.pixelColor(in));
    const QPoint close = panel.closeButton->geometry().center();
    // A quarter of the button's width left of its centre lands on red drawn by the close button.
    EXPECT_TRUE(near(img.pixelColor(close.x() - panel.closeButton->width() / 4, close.y()), orvik::kRed));
    QTest::mouseClick(panel.closeButton, Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible()) << "the close button hides the panel";
}

TEST_F(SettingsPanelTest, ComboArrowIsATrianglePointingDown)
{
    SettingsPanel panel;
    panel.restyle(1.5);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    const QImage img = panel.levelBox->grab().toImage();
    // Dark pixels per row in the drop-down part at the right end of the box.
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y) {
        int dark = 0;
        // Only the rightmost 22 units, 33 px at unit 1.5, are scanned, where the drop-down arrow
        // is drawn.
        for (int x = img.width() - int(22 * 1.5); x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 90;
        if (dark > 0)
            rows.push_back(dark);
    }
    // Rows holding any dark pixel must shrink from at least 12 at the top to at most 4 at the
    // bottom, never widening, as a downward triangle does.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_GE(rows.front(), 12);
    EXPECT_LE(rows.back(), 4);
    EXPECT_TRUE(std::is_sorted(rows.rbegin(), rows.rend())) << "narrower towards the tip";
}

TEST_F(SettingsPanelTest, MoveOptionRowShowsOnlyWhenAskedAndRestylesOnlyWhenItMatters)
{
    SettingsPanel panel;
    const QFormLayout* form = panel.findChild<QFormLayout*>();
    // The checked state is stored even while the row is hidden, and a hidden panel that was never
    // restyled keeps an empty sheet.
    panel.setMoveOption(false, true);
    EXPECT_TRUE(panel.moveOptionBox->isChecked());
    EXPECT_FALSE(form->isRowVisible(panel.moveOptionBox));
    EXPECT_TRUE(panel.styleSheet().isEmpty()) << "a hidden panel without the row is not restyled";

    panel.restyle(0.75);
    const int without = panel.height();
    // Showing the row on a panel restyled at 0.75 restyles it again at that stored scale, so its
    // fixed height grows to fit the row.
    panel.setMoveOption(true, false);
    EXPECT_FALSE(panel.moveOptionBox->isChecked());
    EXPECT_TRUE(form->isRowVisible(panel.moveOptionBox));
    EXPECT_GT(panel.height(), without) << "restyled to fit the row";
    EXPECT_EQ(panel.scale, 0.75);
}

TEST_F(SettingsPanelTest, RelocalizeTranslatesAllButMonitorsAndLanguageNames)
{
    SettingsPanel panel;
    panel.restyle(1.0);
    // Each language in turn: every translated text must match L() for the current g_lang, while
    // monitor names and language names stay as built.
    for (int lang : {0, 2, 1}) {
        orvik::g_lang = lang;
        panel.relocalize();
        const std::string name = "language " + std::to_string(lang);
        EXPECT_EQ(panel.titleLabel->text(), orvik::L("Settings")) << name;
        EXPECT_EQ(items(panel.levelBox), QStringList({orvik::L("Small"), orvik::L("Medium"), orvik::L("Large")}))
            << name;
        EXPECT_EQ(labelOf(panel, panel.monitorBox), orvik::L("Monitor:")) << name;
        EXPECT_EQ(labelOf(panel, panel.levelBox), orvik::L("Menu size:")) << name;
        EXPECT_EQ(labelOf(panel, panel.languageBox), orvik::L("Language:")) << name;
        EXPECT_EQ(panel.moveOptionBox->text(), orvik::L("Offer to move into Kestrane")) << name;
        EXPECT_EQ(panel.closeButton->toolTip(), orvik::L("Close")) << name;
        EXPECT_EQ(items(panel.monitorBox).first(), "1: HD, 1920x1080") << name;
        EXPECT_EQ(items(panel.languageBox).first(), "Deutsch") << name;
    }
    orvik::g_lang = 0;
    panel.relocalize();
    // Compares with the literal English text, since the lookups above would match even if both
    // sides returned the same untranslated string.
    EXPECT_NE(panel.titleLabel->text(), "Settings") << "the German table was read";
}

} // namespace
