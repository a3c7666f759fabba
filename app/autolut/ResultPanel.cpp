/*
 * Builds the Auto-LUT result window: a table of result rows split into side-by-side grid blocks,
 * an optional score gauge, the headline and advice lines, an explanatory note, and Back and Use
 * buttons. build deletes and recreates all children each time and stores the scale that tableBlock
 * and paintEvent read afterwards. scoreColor maps a score onto a red, amber and green ramp used by
 * both the gauge's gradient and its knob. The close, Back and Use buttons hide the panel before
 * calling the matching callback.
 */
#include "app/autolut/ResultPanel.h"

#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kScoreRed(220, 38, 38);
const QColor kScoreAmber(234, 179, 8);
const QColor kScoreGreen(22, 163, 74);

// Blends linearly per channel with u in 0..1, truncating to int; the result takes QColor's default
// opaque alpha.
QColor blend(const QColor& a, const QColor& b, double u)
{
    const auto channel = [u](int c1, int c2) { return int(c1 + (c2 - c1) * u); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// A whole percentage, halves away from zero.
QString percentText(double value)
{
    return QStringLiteral("%1 %").arg(qint64(std::round(value)));
}

// Placeholders %1..%5 are filled in build with the font size, title size, button radius, and
// vertical and horizontal button padding, all scaled by the unit. The object names title, head,
// ok, bad, off, sum and use pick the label and button styles.
const char kStyle[] = "QWidget{color:#111;font-family:'Segoe UI';font-size:%1px;}"
                      "QLabel#title{font-weight:bold;font-size:%2px;}"
                      "QLabel#head{font-weight:bold;color:#444;}"
                      "QLabel#ok{color:rgb(22,163,74);font-weight:bold;}"
                      "QLabel#bad{color:rgb(220,38,38);font-weight:bold;}"
                      "QLabel#off{color:#888;}"
                      "QLabel#sum{font-weight:bold;}"
                      "QPushButton{background:#fff;border:1px solid #9a9a9a;border-radius:%3px;padding:%4px %5px;}"
                      "QPushButton:hover{border:1px solid rgb(168,85,247);}"
                      "QPushButton#use{background:rgb(168,85,247);color:#fff;border:1px solid rgb(168,85,247);}";

} // namespace

QColor scoreColor(double score)
{
    // Scores above 100 are green outright. Zero, negatives and NaN all fail the score > 0 test and
    // give red.
    if (score > 100)
        return kScoreGreen;
    if (!(score > 0))
        return kScoreRed;
    // u runs 0..2 across scores 0..100: score 25 gives u 0.5, halfway from red to amber, and score
    // 75 gives u 1.5, halfway from amber to green.
    const double u = score / 50;
    return u < 1 ? blend(kScoreRed, kScoreAmber, u) : blend(kScoreAmber, kScoreGreen, u - 1);
}

std::vector<int> resultBlocks(int rows)
{
    const int n = std::max(rows, 0);
    // The block count is n/14 rounded up, at least one, and rows are spread evenly: 30 rows give 3
    // blocks of 10, and 15 rows give 8 and 7.
    const int blocks = std::max(1, (n + 13) / 14);
    const int per = (n + blocks - 1) / blocks;
    std::vector<int> sizes;
    // The sizes.empty() term makes 0 rows still yield one block of size 0, so a header-only table
    // is built. per is then 0, and the loop ends because sizes is no longer empty.
    for (int first = 0; first < n || sizes.empty(); first += per)
        sizes.push_back(std::min(per, n - first));
    return sizes;
}

ScoreBar::ScoreBar(double value, double unit, QWidget* parent) : QWidget(parent), score(value)
{
    setFixedSize(int(420 * unit), int(30 * unit));
}

void ScoreBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double w = width();
    QFont f = font();
    f.setWeight(QFont::Bold);
    f.setPixelSize(std::max(1, int(0.62 * h)));
    p.setFont(f);
    // t reserves room on the right for the widest text, "100 %", plus half the height as padding;
    // the bar takes the rest of the width.
    const double t = QFontMetrics(f).horizontalAdvance(QStringLiteral("100 %")) + height() / 2;

    const QRectF bar(0.25 * h, 0.3 * h, w - t - 0.5 * h, 0.4 * h);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, scoreColor(0));
    gradient.setColorAt(0.5, scoreColor(50));
    gradient.setColorAt(1, scoreColor(100));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(bar, 0.2 * h, 0.2 * h);

    // Only the knob's position is clamped to the bar; its colour and the text use the raw score,
    // so 120 sits at the right end, green, reading 120 %.
    const QPointF knob(bar.x() + std::clamp(score, 0.0, 100.0) / 100 * bar.width(), 0.5 * h);
    p.setBrush(scoreColor(score));
    p.setPen(QPen(QColor(40, 40, 40), std::max(0.07 * h, 1.5)));
    p.drawEllipse(knob, 0.3 * h, 0.3 * h);

    p.setPen(QColor(17, 17, 17));
    p.drawText(QRectF(w - t, 0, t, h), Qt::AlignRight | Qt::AlignVCenter, percentText(score));
}

// Creates a frameless tool window that stays on top. Its translucent background leaves only what
// paintEvent and the children draw visible.
ResultPanel::ResultPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ResultPanel::build(double unit, const QList<ResultRow>& rows, double overall, const QString& headline,
                        const QStringList& lines)
{
    const double u = unit;
    // Old children are deleted first, and closeButton is reset because it pointed at one of them.
    orvik::deleteChildren(*this);
    closeButton = nullptr;
    scale = u;
    setStyleSheet(
        QString::fromLatin1(kStyle).arg(int(15 * u)).arg(int(17 * u)).arg(int(6 * u)).arg(int(4 * u)).arg(int(12 * u)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(20 * u), int(13 * u + 16 * u), int(20 * u), int(18 * u));
    layout->setSpacing(int(12 * u));
    auto* title = new QLabel(orvik::L("Auto-LUT - Result"), this);
    title->setObjectName("title");
    layout->addWidget(title);

    auto* table = new QHBoxLayout;
    table->setSpacing(int(28 * u));
    int first = 0;
    // Each block takes the next count rows, and first advances by the block sizes, so every row
    // appears exactly once.
    for (const int count : resultBlocks(int(rows.size()))) {
        table->addLayout(tableBlock(rows, first, count));
        first += count;
    }
    table->addStretch();
    layout->addLayout(table);

    // A negative overall score leaves the gauge out.
    if (overall >= 0)
        layout->addWidget(new ScoreBar(overall, u, this));
    auto* head = new QLabel(headline, this);
    head->setObjectName("sum");
    head->setWordWrap(true);
    layout->addWidget(head);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto* note = new QLabel(
        orvik::L("\"match\" per field: Delta E 2000 up to 1 = 100 % (not visible), 5 and above = 0 % (clearly "
                 "visible), linear in between; overall = mean of the rated fields. Delta E against the card targets "
                 "(for colour fields without lightness) or against the reference camera."),
        this);
    note->setObjectName("off");
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(10 * u));
    buttons->addStretch();
    auto* backButton = new QPushButton(orvik::L("Back to the selection"), this);
    auto* useButton = new QPushButton(orvik::L("Use result"), this);
    useButton->setObjectName("use");
    buttons->addWidget(backButton);
    buttons->addWidget(useButton);
    layout->addLayout(buttons);

    const int side = int(26 * u);
    closeButton = new orvik::IconButton(orvik::Icon::Close, orvik::IconButton::Style::RoundRed, this);
    closeButton->side = side;
    closeButton->setFixedSize(side, side);

    connect(closeButton, &QAbstractButton::clicked, this, [this] { back(); });
    connect(backButton, &QPushButton::clicked, this, [this] { back(); });
    connect(useButton, &QPushButton::clicked, this, [this] { use(); });

    // The close button is placed after fitToContent because its position depends on the final
    // width, and it is raised above the other children.
    orvik::fitToContent(*this);
    orvik::placeLightClose(*closeButton, width(), u, 0);
    closeButton->raise();
}

QGridLayout* ResultPanel::tableBlock(const QList<ResultRow>& rows, int first, int count)
{
    const double u = scale;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(int(14 * u));
    grid->setVerticalSpacing(int(4 * u));
    const QString heads[] = {orvik::L("Field"), orvik::L("Target"),   orvik::L("measured"),
                             orvik::L("Dev."),  QStringLiteral("ΔE"), orvik::L("match")};
    for (int c = 0; c < 6; ++c) {
        auto* label = new QLabel(heads[c], this);
        label->setObjectName("head");
        grid->addWidget(label, 0, c);
    }
    for (int i = 0; i < count; ++i) {
        const ResultRow& row = rows[first + i];
        const QString texts[] = {row.name, row.target, row.measured, row.deviation, row.deltaE};
        for (int c = 0; c < 5; ++c) {
            auto* label = new QLabel(texts[c], this);
            // Rows with a state below 0 are greyed through the off style in all five text columns;
            // the match column is greyed separately, by its own value.
            if (row.state < 0)
                label->setObjectName("off");
            grid->addWidget(label, i + 1, c);
        }
        auto* match = new QLabel(row.match >= 0 ? percentText(row.match) : QStringLiteral("–"), this);
        if (row.match < 0)
            match->setObjectName("off");
        grid->addWidget(match, i + 1, 5, Qt::AlignRight);
    }
    // Stretching the row after the last one keeps the rows at the top when blocks differ in
    // length.
    grid->setRowStretch(count + 1, 1);
    return grid;
}

void ResultPanel::back()
{
    // The panel hides first, so the callback may show or rebuild it again.
    hide();
    if (onBack)
        onBack();
}

void ResultPanel::use()
{
    hide();
    if (onUse)
        onUse();
}

void ResultPanel::paintEvent(QPaintEvent*)
{
    // Uses the scale stored by build, which is 1.0 before the first build.
    orvik::paintLightFrame(*this, scale);
}
