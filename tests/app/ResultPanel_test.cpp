/*
 * Checks the panel that shows an auto-LUT fit's result and the free functions behind it.
 * scoreColor and ScoreBar turn a score into a colour and a gauge. resultBlocks splits the table's
 * rows into blocks. build lays out the table, headline, lines and note. Further tests cover the
 * two buttons and the close button, the frame's geometry and painting, and saved screenshots in
 * each language. The fixture owns one panel, switches orvik::g_lang to 1 for English texts, and
 * sets it back to 0 and hides the panel after each test. Helpers find blocks through the grid
 * layouts and the gauge through dynamic_cast.
 */
#include "app/autolut/ResultPanel.h"
#include "kit/IconButton.h"
#include "kit/Style.h"
#include "kit/support/Pixels.h"
#include "support/Buttons.h"

#include <QGridLayout>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using pixels::near;
using pixels::text;

QList<ResultRow> numberedRows(int n)
{
    // Rows are named F0, F1, … and all rated with match 100, so the table's order can be read back
    // from the names alone.
    QList<ResultRow> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("F%1").arg(i), QStringLiteral("50 %"), QStringLiteral("49.0 %"),
                     QStringLiteral("-1.0 %"), QStringLiteral("0.4"), 1, 100});
    return rows;
}

// The table's blocks in order, each as the texts of its Field column below the header.
std::vector<QStringList> blockNames(const ResultPanel& panel)
{
    // Row 0 of each grid is the header, so reading starts at row 1. Column 0 holds the field name,
    // and the cast expects a QLabel there.
    std::vector<QStringList> blocks;
    for (const QGridLayout* grid : panel.findChildren<QGridLayout*>()) {
        QStringList names;
        for (int r = 1; r < grid->rowCount(); ++r)
            if (const QLayoutItem* item = grid->itemAtPosition(r, 0))
                names << static_cast<QLabel*>(item->widget())->text();
        blocks.push_back(names);
    }
    return blocks;
}

// The panel's score gauge, or null (the gauge has no meta-object of its own, so findChild cannot tell it).
ScoreBar* gauge(const ResultPanel& panel)
{
    // Each ScoreBar found overwrites the last, so with several bars the last in findChildren order
    // is returned.
    ScoreBar* found = nullptr;
    for (QWidget* w : panel.findChildren<QWidget*>())
        if (auto* bar = dynamic_cast<ScoreBar*>(w))
            found = bar;
    return found;
}

class ResultPanelTest : public ::testing::Test {
protected:
    // Language 1 gives the English texts compared below, such as "Field" and "Use result".
    void SetUp() override { orvik::g_lang = 1; }
    void TearDown() override
    {
        orvik::g_lang = 0;
        panel.hide();
    }

    QLabel* labelWithText(const QString& t)
    {
        for (QLabel* l : panel.findChildren<QLabel*>())
            if (l->text() == t)
                return l;
        ADD_FAILURE() << "no label " << t.toStdString();
        return nullptr;
    }

    ResultPanel panel;
};

TEST(ScoreColor, RunsFromRedOverAmberToGreen)
{
    struct Case {
        double score;
        QColor colour;
    };
    // Scores clamp to 0..100, and NaN counts as 0. Between the stops the channels are blended and
    // truncated. At 25, halfway from red to amber: (220+234)/2 = 227 and (38+179)/2 = 108.5,
    // giving 108. At 75, halfway from amber to green: (234+22)/2 = 128. At 99.9 the green channel
    // is 8 + 66·0.998 = 73.87, giving 73 rather than 74.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), QColor(220, 38, 38)},
        {-5, QColor(220, 38, 38)},
        {0, QColor(220, 38, 38)},
        {25, QColor(227, 108, 23)},
        {50, QColor(234, 179, 8)},
        {75, QColor(128, 171, 41)},
        {99.9, QColor(22, 163, 73)}, // channels are truncated
        {100, QColor(22, 163, 74)},
        {150, QColor(22, 163, 74)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scoreColor(c.score), c.colour) << c.score << ": " << text(scoreColor(c.score));
}

TEST(ResultBlocks, SplitsIntoBlocksOfAtMostFourteenRowsAsEvenAsPossible)
{
    struct Case {
        int rows;
        std::vector<int> blocks;
    };
    // The numbers show the rule: blocks = ceil(n/14), each holding ceil(n/blocks) rows, with the
    // rest in the last. For 29: 3 blocks of 10, so 10, 10, 9. For 40: 3 blocks of 14, so 14, 14,
    // 12. No rows still gives one empty block.
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {14, {14}}, {15, {8, 7}}, {28, {14, 14}}, {29, {10, 10, 9}}, {40, {14, 14, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resultBlocks(c.rows), c.blocks) << c.rows << " rows";
}

TEST_F(ResultPanelTest, TableShowsTheRowsBlockByBlockInOrder)
{
    for (const int n : {0, 14, 15, 29, 40}) {
        // build is called again for each count, so this also checks that a rebuild leaves no
        // blocks of the previous table behind.
        panel.build(1.0, numberedRows(n), 80, QStringLiteral("h"), {});
        const std::vector<QStringList> blocks = blockNames(panel);
        const std::vector<int> sizes = resultBlocks(n);
        ASSERT_EQ(blocks.size(), sizes.size()) << n;
        int next = 0;
        for (size_t b = 0; b < blocks.size(); ++b) {
            ASSERT_EQ(blocks[b].size(), sizes[b]) << n << " rows, block " << b;
            for (const QString& name : blocks[b])
                EXPECT_EQ(name, QStringLiteral("F%1").arg(next++)) << n << " rows, block " << b;
        }
        int headers = 0;
        for (QLabel* l : panel.findChildren<QLabel*>())
            headers += l->objectName() == QStringLiteral("head") && l->text() == QStringLiteral("Field");
        EXPECT_EQ(headers, int(sizes.size())) << n << " rows: one header per block";
    }
}

TEST_F(ResultPanelTest, UnratedRowsAreGreyedAndMatchIsAWholePercent)
{
    // Weiß is rated, Rot was not measured, and Grün was measured but is unrated (state -1). Each
    // unrated row's labels must be named "off" and each rated one's left unnamed.
    QList<ResultRow> rows = {
        {QStringLiteral("Weiß"), QStringLiteral("97 %"), QStringLiteral("96.1 %"), QStringLiteral("-0.9 %"),
         QStringLiteral("0.8"), 1, 49.5},
        {QStringLiteral("Rot"), QStringLiteral("75 %"), QStringLiteral("–"), QStringLiteral("uneven"),
         QStringLiteral("–"), -1, -1},
        {QStringLiteral("Grün"), QStringLiteral("75 %"), QStringLiteral("70.0 %"), QStringLiteral("-5.0 % / +1.2°"),
         QStringLiteral("4.2"), -1, -1},
    };
    panel.build(1.0, rows, 50, QStringLiteral("Match: about 50 %."), {});
    // The only "50 %" label is Weiß's match 49.5, shown as a whole percent.
    EXPECT_EQ(labelWithText(QStringLiteral("50 %"))->objectName(), QString());
    for (const QString& t : {QStringLiteral("96.1 %"), QStringLiteral("-0.9 %"), QStringLiteral("Weiß")})
        EXPECT_EQ(labelWithText(t)->objectName(), QString()) << t.toStdString();
    for (const QString& t : {QStringLiteral("Rot"), QStringLiteral("uneven"), QStringLiteral("Grün"),
                             QStringLiteral("70.0 %"), QStringLiteral("-5.0 % / +1.2°"), QStringLiteral("4.2")})
        EXPECT_EQ(labelWithText(t)->objectName(), QStringLiteral("off")) << t.toStdString();
    int dashes = 0;
    for (QLabel* l : panel.findChildren<QLabel*>())
        if (l->text() == QStringLiteral("–")) {
            ++dashes;
            EXPECT_EQ(l->objectName(), QStringLiteral("off"));
        }
    // Rot's measured and ΔE texts are dashes, and both unrated rows show a dash in the match
    // column.
    EXPECT_EQ(dashes, 4) << "two texts of the unmeasured row and two empty match columns";
}

TEST_F(ResultPanelTest, GaugeOnlyWithAnOverallMatch)
{
    // An overall match of -1 means no gauge; the headline is then a label named "sum".
    panel.build(1.0, numberedRows(3), -1, QStringLiteral("No rated fields."), {});
    EXPECT_EQ(gauge(panel), nullptr);
    EXPECT_EQ(labelWithText(QStringLiteral("No rated fields."))->objectName(), QStringLiteral("sum"));
    panel.build(1.0, numberedRows(3), 87.4, QStringLiteral("Match: about 87 %."), {});
    ASSERT_NE(gauge(panel), nullptr);
    EXPECT_EQ(gauge(panel)->score, 87.4);
    // At scale 1 the gauge is 420 by 30 and keeps the unrounded score.
    EXPECT_EQ(gauge(panel)->size(), QSize(420, 30));
}

TEST_F(ResultPanelTest, LinesFollowTheHeadlineInOrderAndTheNoteComesLast)
{
    panel.build(1.0, numberedRows(2), 90, QStringLiteral("head"), {QStringLiteral("one"), QStringLiteral("two")});
    // Direct child labels only, so the table's labels do not count. After the headline come the
    // given lines in order, and then the note.
    const QList<QLabel*> labels = panel.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList after;
    bool seen = false;
    for (QLabel* l : labels) {
        seen = seen || l->text() == QStringLiteral("head");
        if (seen)
            after << l->text();
    }
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[1], QStringLiteral("one"));
    EXPECT_EQ(after[2], QStringLiteral("two"));
    EXPECT_TRUE(after[3].startsWith(QStringLiteral("\"match\" per field: ΔE 2000"))) << after[3].toStdString();
}

TEST_F(ResultPanelTest, EachButtonHidesThePanelAndCallsItsHook)
{
    int back = 0, use = 0;
    // Each hook checks that the panel has already hidden itself when it runs.
    panel.onBack = [&] {
        EXPECT_FALSE(panel.isVisible()) << "the panel hides itself before the hook";
        ++back;
    };
    panel.onUse = [&] {
        EXPECT_FALSE(panel.isVisible());
        ++use;
    };
    // An empty text presses the round close button.
    const auto press = [&](const QString& button) {
        // The panel is rebuilt and shown before each click, because the previous click hid it.
        panel.build(1.0, numberedRows(3), 80, QStringLiteral("h"), {});
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QAbstractButton* b =
            button.isEmpty() ? static_cast<QAbstractButton*>(panel.closeButton) : buttonIn(panel, button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    press(QStringLiteral("Use result"));
    EXPECT_EQ(use, 1);
    EXPECT_EQ(back, 0);
    press(QStringLiteral("Back to the selection"));
    EXPECT_EQ(back, 1);
    press(QString());
    EXPECT_EQ(back, 2);
    EXPECT_EQ(use, 1);

    // With the hooks cleared, a click still hides the panel and calls nothing.
    panel.onBack = nullptr;
    panel.onUse = nullptr;
    press(QStringLiteral("Use result"));
    EXPECT_FALSE(panel.isVisible()) << "without hooks the buttons still hide the panel";
}

TEST_F(ResultPanelTest, CloseButtonSitsOnTheFrameTopEdgeNearTheRightEnd)
{
    for (const double u : {0.75, 1.0, 2.0}) {
        panel.build(u, numberedRows(5), 80, QStringLiteral("h"), {});
        ASSERT_NE(panel.closeButton, nullptr);
        // The close button is 26·u square and is centred vertically on y = 13·u, the frame's top
        // edge. Its right side lies 3·u + 18·u in from the panel's right. At u = 2: side 52, y =
        // 26 − 26 = 0.
        const int side = int(26 * u);
        EXPECT_EQ(panel.closeButton->size(), QSize(side, side));
        EXPECT_EQ(panel.closeButton->x(), int(panel.width() - 3 * u - 18 * u - side)) << u;
        EXPECT_EQ(panel.closeButton->y(), int(13 * u) - side / 2) << u;
        EXPECT_EQ(panel.scale, u);
        EXPECT_EQ(panel.minimumSize(), panel.maximumSize()) << "the size is fixed to the content";
    }
}

TEST_F(ResultPanelTest, FramePaintedLightWithADarkOutline)
{
    panel.build(1.0, numberedRows(2), 80, QStringLiteral("h"), {});
    const QImage shot = pixels::shot(panel);
    // The corner and a point above y = 13 lie outside the rounded frame, so they stay fully
    // transparent.
    EXPECT_EQ(shot.pixelColor(1, 1).alpha(), 0) << "outside the rounded frame";
    EXPECT_EQ(shot.pixelColor(4, 6).alpha(), 0) << "above the frame's top edge, left of the close button";
    const QColor inside = shot.pixelColor(panel.width() / 2, panel.height() - 8);
    EXPECT_TRUE(near(inside, QColor(245, 245, 245))) << text(inside);
    // y = 13 at scale 1 is the frame's top edge, painted dark within a tolerance of 40.
    const QColor edge = shot.pixelColor(panel.width() / 2, 13);
    EXPECT_TRUE(near(edge, QColor(60, 60, 60), 40)) << text(edge);
}

TEST(ScoreBar, KnobAndTextFollowTheScore)
{
    struct Case {
        double score;
        double at; // knob position along the bar, 0..1
        QColor knob;
    };
    const Case cases[] = {{150, 1, QColor(22, 163, 74)}, {50, 0.5, QColor(234, 179, 8)}, {-20, 0, QColor(220, 38, 38)}};
    // A score of 150 clamps to the right end and green, and −20 to the left end and red. The
    // knob's centre x is 7.5 + at·(420 − t − 15). Here t is the width of "100 %" in bold at 0.62
    // of the 30-pixel height, plus 15, which leaves room for the text on the right.
    for (const Case& c : cases) {
        ScoreBar bar(c.score, 1.0);
        // A translucent background keeps unpainted pixels transparent, so the alpha test below
        // only counts the painted text.
        bar.setAttribute(Qt::WA_TranslucentBackground);
        const QImage shot = pixels::shot(bar);
        QFont f = bar.font();
        f.setWeight(QFont::Bold);
        f.setPixelSize(int(0.62 * 30));
        const double t = QFontMetrics(f).horizontalAdvance(QStringLiteral("100 %")) + 15;
        const double x = 7.5 + c.at * (420 - t - 15);
        const QColor centre = shot.pixelColor(int(x), 15);
        EXPECT_TRUE(near(centre, c.knob)) << c.score << ": " << text(centre);
        // Text pixels are dark, right of the bar.
        int dark = 0;
        for (int px = int(420 - t); px < 420; ++px)
            for (int py = 0; py < 30; ++py)
                dark += shot.pixelColor(px, py).alpha() > 200 && shot.pixelColor(px, py).red() < 60;
        EXPECT_GT(dark, 20) << c.score;
    }
}

TEST_F(ResultPanelTest, ScreenshotsInEveryLanguageShowEveryTextWhole)
{
    // Seventeen rows make two blocks (9 and 8), and row 3 is unrated with a long deviation text.
    // Each language's screenshot goes to the build directory. Each push button and each label
    // without word wrap must be at least as wide as its size hint, so no text is cut, and the
    // whole panel must fit 1920×1080.
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        QList<ResultRow> rows = numberedRows(17);
        rows[3].state = -1;
        rows[3].match = -1;
        rows[3].deviation = QStringLiteral("not measured for the reference");
        panel.build(1.0, rows, 83.6, QStringLiteral("Match: about 84 %."),
                    {QStringLiteral("Delta E 2000: mean 1.02, maximum 3.41 (before: mean 7.80). Lift 2.5 %, gain "
                                    "104.0 %."),
                     QStringLiteral("Not used (outlined in red in the picture): F3 (outside).")});
        const QString file = QStringLiteral(TINTREL_BINARY_DIR "/autolut-result-%1.png").arg(lang);
        EXPECT_TRUE(panel.grab().save(file)) << file.toStdString();
        for (QPushButton* b : panel.findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        for (QLabel* l : panel.findChildren<QLabel*>())
            if (!l->wordWrap()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString() << " in language " << lang;
            }
        EXPECT_LE(panel.width(), 1920);
        EXPECT_LE(panel.height(), 1080);
    }
}

} // namespace
