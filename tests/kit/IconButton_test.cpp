/*
 * Checks the icon buttons' looks and behaviour, and the drawIcon symbol painter they use. The
 * Shown helper puts one button on a transparent host window, so grabbed pixels are only what the
 * button paints, and its pointAt drives real enter and leave events. The look tests then probe
 * single pixels against expected background, symbol and composited colours. The drawIcon tests
 * paint symbols alone onto transparent canvases and probe fixed colours, stroke widths, arc
 * directions and the painter state left behind. A final test renders every symbol in every look
 * into a contact sheet saved in the build directory.
 */
#include "kit/IconButton.h"
#include "kit/Style.h"
#include "support/Pixels.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using orvik::Icon;
using orvik::IconButton;
using Style = orvik::IconButton::Style;
using pixels::near;
using pixels::text;

// Fully transparent: the fill expected where a look draws no background.
const QColor kNothing(0, 0, 0, 0);
const QColor kDark(20, 20, 20);
// The hover colour of the light looks.
const QColor kLightHover(225, 225, 225);

// A window on the 1080-line screen holding one button on a transparent backdrop, so that grabbed
// pixels are exactly what the button paints.
struct Shown {
    QWidget host;
    IconButton* button;

    Shown(Icon icon, Style style, QSize size = QSize(48, 48))
    {
        // A transparent window colour keeps the host from painting behind the button.
        QPalette clear = host.palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        host.setPalette(clear);
        host.setGeometry(100, 100, 200, 120);
        button = new IconButton(icon, style, &host);
        button->setGeometry(20, 20, size.width(), size.height());
        QCursor::setPos(10, 10); // a window shown under the pointer gets no real enter event
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The pointer always enters the button first, so that leaving it is a real leave.
    void pointAt(bool onButton)
    {
        QTest::mouseMove(button, button->rect().center());
        // (190, 110) lies inside the 200 x 120 host but outside the button, whichever of the sizes
        // used here it has.
        if (!onButton)
            QTest::mouseMove(&host, QPoint(190, 110));
    }
};

QImage canvas(int side)
{
    // Premultiplied ARGB cleared to transparent, so any pixel with alpha was painted by the
    // symbol.
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage drawn(Icon icon, int side, const QColor& color)
{
    QImage img = canvas(side);
    QPainter p(&img);
    orvik::drawIcon(p, icon, QRectF(0, 0, side, side), color);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

const char* styleName(Style s)
{
    // Indexed by the Style value, so the names follow the enum's order from Plain to Outline.
    static const char* const names[] = {"Plain",      "Toggle",       "RoundRed", "LightSquare",
                                        "LightRound", "ToggleSquare", "Outline"};
    return names[int(s)];
}

TEST(IconButton, LooksPaintTheirBackgroundAndSymbolInTheirColours)
{
    // A 48 px button with the Minus symbol: (24,3) lies in the background shape above the symbol,
    // (24,1) on an outline ring, (24,23) on the symbol's stroke, (6,3) inside a rounded square's
    // corner but outside a circle.
    struct Case {
        Style style;
        bool checked;
        bool enabled;
        bool hovered;
        QColor fill;   // the background shape, kNothing when none
        QColor symbol; // the symbol's own colour
        bool round;
    } const cases[] = {
        {Style::Plain, false, true, false, kNothing, QColor(255, 255, 255, 230), false},
        {Style::Plain, false, true, true, QColor(255, 255, 255, 40), QColor(255, 255, 255, 230), false},
        {Style::Plain, false, false, true, kNothing, QColor(255, 255, 255, 70), false},
        {Style::Toggle, false, true, false, kNothing, QColor(255, 255, 255, 230), false},
        {Style::Toggle, false, true, true, QColor(255, 255, 255, 40), QColor(255, 255, 255, 230), false},
        {Style::Toggle, false, false, true, kNothing, QColor(255, 255, 255, 70), false},
        {Style::Toggle, true, true, false, orvik::kLilac, Qt::white, false},
        {Style::Toggle, true, true, true, orvik::kLilac, Qt::white, false},
        {Style::Toggle, true, false, true, orvik::kLilac, Qt::white, false},
        {Style::RoundRed, false, true, false, orvik::kRed, Qt::white, true},
        {Style::RoundRed, false, true, true, orvik::kRed.lighter(120), Qt::white, true},
        {Style::RoundRed, false, false, true, orvik::kRed, Qt::white, true},
        {Style::LightSquare, false, true, false, Qt::white, kDark, false},
        {Style::LightSquare, false, true, true, kLightHover, kDark, false},
        {Style::LightSquare, false, false, true, Qt::white, kDark, false},
        {Style::LightRound, false, true, false, Qt::white, kDark, true},
        {Style::LightRound, false, true, true, kLightHover, kDark, true},
        {Style::LightRound, false, false, true, Qt::white, kDark, true},
        {Style::ToggleSquare, false, true, false, Qt::white, kDark, false},
        {Style::ToggleSquare, false, true, true, kLightHover, kDark, false},
        {Style::ToggleSquare, true, true, false, orvik::kLilac, Qt::white, false},
        {Style::ToggleSquare, true, true, true, orvik::kLilac.lighter(115), Qt::white, false},
        {Style::ToggleSquare, true, false, true, orvik::kLilac, Qt::white, false},
        {Style::ToggleSquare, false, false, true, Qt::white, kDark, false},
        {Style::Outline, false, true, false, kNothing, kDark, true},
        {Style::Outline, false, true, true, kNothing, orvik::kLilac, true},
        {Style::Outline, false, false, true, kNothing, kDark, true},
    };
    // In the table, a disabled button shows no hover fill, and Plain and Toggle dim their symbol
    // to alpha 70. A checked toggle stays lilac under white whether hovered or disabled. Hover
    // lightens RoundRed by 120 and a checked ToggleSquare by 115, while Outline instead turns its
    // symbol and ring lilac.
    for (const Case& c : cases) {
        // A fresh host for each case, so no hover or checked state carries over between cases.
        Shown shown(Icon::Minus, c.style);
        shown.button->setChecked(c.checked);
        shown.button->setEnabled(c.enabled);
        shown.pointAt(c.hovered);
        const QImage img = pixels::shot(*shown.button);
        const std::string name = std::string(styleName(c.style)) + (c.checked ? " checked" : "") +
                                 (c.enabled ? "" : " disabled") + (c.hovered ? " hovered" : "");

        const bool ring = c.style == Style::Outline;
        const QColor ringOrFill = ring ? c.symbol : c.fill;
        // Outline draws only a ring, in the symbol colour, so its edge probe sits on the ring at
        // row 1; other looks are probed at row 3, inside their fill.
        const QColor atEdge = img.pixelColor(24, ring ? 1 : 3);
        EXPECT_TRUE(near(atEdge, ringOrFill))
            << name << ": background " << text(atEdge) << ", want " << text(ringOrFill);
        const QColor onSymbol = img.pixelColor(24, 23);
        // Where the symbol lies on a fill, the expected colour is the symbol composited over that
        // fill; with no fill it is the symbol colour alone.
        const QColor wantSymbol = pixels::over(c.symbol, c.fill);
        EXPECT_TRUE(near(onSymbol, wantSymbol))
            << name << ": symbol " << text(onSymbol) << ", want " << text(wantSymbol);
        const bool cornerFilled = img.pixelColor(6, 3).alpha() > 0;
        // (6, 3) tells the shapes apart: it is inside a rounded square's corner but outside a
        // circle, so it is painted only for filled square looks.
        EXPECT_EQ(cornerFilled, c.fill.alpha() > 0 && !c.round) << name << ": shape of the background";
        // Only the Outline ring reaches the leftmost column; every other look leaves it free.
        EXPECT_EQ(img.pixelColor(0, 24).alpha() > 0, ring) << name << ": one pixel left free at the edge";
    }
}

TEST(IconButton, HoverFollowsThePointerAndToggleLooksFollowClicks)
{
    Shown shown(Icon::Eye, Style::Toggle);
    IconButton& b = *shown.button;
    ASSERT_TRUE(b.isCheckable());
    // Counts clicked emissions, to show that both clicks reached the button.
    QSignalSpy clicks(&b, &QAbstractButton::clicked);

    shown.pointAt(false);
    // Unhovered, Toggle has no background; hovered, it gains the faint white fill.
    EXPECT_EQ(pixels::shot(b).pixelColor(24, 3).alpha(), 0);
    shown.pointAt(true);
    EXPECT_TRUE(near(pixels::shot(b).pixelColor(24, 3), QColor(255, 255, 255, 40)));

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_TRUE(b.isChecked());
    EXPECT_TRUE(near(pixels::shot(b).pixelColor(24, 3), orvik::kLilac));
    shown.pointAt(false);
    EXPECT_TRUE(near(pixels::shot(b).pixelColor(24, 3), orvik::kLilac)) << "checked stays lilac unhovered";

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(24, 24));
    EXPECT_FALSE(b.isChecked());
    // Two clicks check and then uncheck, each emitting clicked once.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(IconButton, OnlyTheToggleLooksAreCheckable)
{
    for (int s = 0; s <= int(Style::Outline); ++s) {
        const IconButton b(Icon::Plus, Style(s));
        // Toggle and ToggleSquare are the only checkable looks; every look gets the pointing-hand
        // cursor and the hover attribute.
        EXPECT_EQ(b.isCheckable(), Style(s) == Style::Toggle || Style(s) == Style::ToggleSquare) << styleName(Style(s));
        EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(b.testAttribute(Qt::WA_Hover));
    }
}

TEST(IconButton, KeyboardFocusOnlyOnceTheApplicationAllowsIt)
{
    // s_noFocus starts true, and buttons read it when constructed: one built while it is true
    // keeps NoFocus, and one built after clearing it takes focus.
    ASSERT_TRUE(IconButton::s_noFocus);
    const IconButton before(Icon::Plus, Style::Plain);
    EXPECT_EQ(before.focusPolicy(), Qt::NoFocus);
    IconButton::s_noFocus = false;
    const IconButton after(Icon::Plus, Style::Plain);
    // Restored at once so buttons made by later tests get no focus again.
    IconButton::s_noFocus = true;
    EXPECT_NE(after.focusPolicy(), Qt::NoFocus);
}

TEST(IconButton, SizeHintFollowsSide)
{
    IconButton b(Icon::Gear, Style::Plain);
    // With side unset the hint is 24 x 24; once side is assigned, the hint follows it.
    EXPECT_EQ(b.sizeHint(), QSize(24, 24));
    b.side = 31;
    EXPECT_EQ(b.sizeHint(), QSize(31, 31));
}

TEST(IconButton, ImageModeShowsThePictureWithALilacArrowAndFadesWhenDisabled)
{
    // The camera menu's apply button: 45 x 30 at unit 1.
    Shown shown(Icon::ApplyToHost, Style::Plain, QSize(45, 30));
    IconButton& b = *shown.button;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    // Giving the button an image makes it show that picture on a tile, with a lilac arrow.
    b.image = picture;

    struct Case {
        bool enabled;
        bool hovered;
        QColor tile;
        int alpha;
    } const cases[] = {{true, false, Qt::white, 255}, {true, true, kLightHover, 255}, {false, true, Qt::white, 89}};
    for (const Case& c : cases) {
        b.setEnabled(c.enabled);
        shown.pointAt(c.hovered);
        const QImage img = pixels::shot(b);
        const std::string name = std::string(c.enabled ? "enabled" : "disabled") + (c.hovered ? " hovered" : "");
        const auto faded = [&c](QColor color) {
            color.setAlpha(c.alpha);
            return color;
        };
        const QColor tile = faded(c.tile);
        // Picture and arrow are expected as their faded colours composited over the faded tile.
        const QColor picture = pixels::over(faded(QColor(0, 0, 255)), tile);
        const QColor arrow = pixels::over(faded(orvik::kLilac), tile);
        EXPECT_TRUE(near(img.pixelColor(8, 5), tile)) << name << ": tile " << text(img.pixelColor(8, 5));
        EXPECT_TRUE(near(img.pixelColor(30, 15), picture)) << name << ": picture " << text(img.pixelColor(30, 15));
        EXPECT_TRUE(near(img.pixelColor(8, 14), arrow)) << name << ": arrow shaft " << text(img.pixelColor(8, 14));
        // Faded, the head's fill and outline overlap visibly; only its full colour is fixed.
        if (c.enabled) {
            EXPECT_TRUE(near(img.pixelColor(15, 14), arrow)) << name << ": arrow head " << text(img.pixelColor(15, 14));
        }
        // The tile's corners are rounded, so the top-left pixel stays transparent in every case.
        EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0) << name << ": rounded corner";
    }
}

TEST(DrawIcon, FixedColourSymbolsIgnoreTheColourArgument)
{
    const QColor blue(0, 0, 255);
    struct Probe {
        Icon icon;
        QColor color; // the colour passed in
        double fx, fy;
        QColor want;
    } const probes[] = {
        {Icon::Folder, blue, 0.5, 0.63, QColor(250, 204, 21)},
        {Icon::Folder, blue, 0.2, 0.3, QColor(234, 179, 8)},
        {Icon::Chart, blue, 0.26, 0.37, QColor(220, 38, 38)},
        {Icon::Chart, blue, 0.50, 0.37, QColor(234, 179, 8)},
        {Icon::Chart, blue, 0.74, 0.37, QColor(34, 197, 94)},
        {Icon::Chart, blue, 0.26, 0.62, QColor(6, 182, 212)},
        {Icon::Chart, blue, 0.50, 0.62, QColor(59, 130, 246)},
        {Icon::Chart, blue, 0.74, 0.62, QColor(217, 70, 239)},
        {Icon::Record, QColor(0, 0, 255, 119), 0.5, 0.5, QColor(220, 38, 38, 80)},
        {Icon::Record, QColor(0, 0, 255, 120), 0.5, 0.5, QColor(220, 38, 38, 255)},
        {Icon::Record, Qt::white, 0.5, 0.5, QColor(220, 38, 38, 255)},
        {Icon::Stop, blue, 0.5, 0.5, blue},
        {Icon::Eye, blue, 0.5, 0.5, blue},
    };
    // Folder and Chart paint their own colours whatever colour is passed. Record is red, at alpha
    // 80 when the passed alpha is below 120 and opaque from 120 up. Stop and Eye use the passed
    // colour.
    for (const Probe& p : probes) {
        const QImage img = drawn(p.icon, 48, p.color);
        // Probe positions are fractions of the 48 px side, truncated to whole pixels.
        const QColor got = img.pixelColor(int(p.fx * 48), int(p.fy * 48));
        EXPECT_TRUE(near(got, p.want)) << "icon " << int(p.icon) << " at (" << p.fx << "," << p.fy << "): " << text(got)
                                       << ", want " << text(p.want);
    }
}

// Coverage of one pixel column summed over the image: the stroke width of a horizontal line there.
double strokeWidthAtColumn(const QImage& img, int x)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        sum += img.pixelColor(x, y).alphaF();
    return sum;
}

TEST(DrawIcon, PenWidthsFollowTheSize)
{
    struct Case {
        Icon icon;
        int side;
        double width;
    } const cases[] = {
        {Icon::Minus, 24, 24 / 14.0},      {Icon::Minus, 14, 1.2}, {Icon::Minus, 48, 48 / 14.0}, {Icon::Cross, 24, 1.0},
        {Icon::Cross, 48, 0.55 * 48 / 14}, {Icon::Cross, 14, 1.0},
    };
    // Minus strokes are side / 14 wide, but 1.2 at 14 px rather than 14 / 14 = 1. Cross strokes
    // are 0.55 x side / 14 but never below 1.0, so 24 px gives 1.0 instead of about 0.94, and 48
    // px gives about 1.89.
    for (const Case& c : cases) {
        const QImage img = drawn(c.icon, c.side, Qt::white);
        // The measured column is side x 3 / 8 (5 at 14 px, 9 at 24 px, 18 at 48 px), and the
        // summed width must be within 0.08 of the expected one.
        EXPECT_NEAR(strokeWidthAtColumn(img, c.side * 3 / 8), c.width, 0.08)
            << "icon " << int(c.icon) << " at " << c.side << " px";
    }
}

TEST(DrawIcon, ArcsRunTheirWay)
{
    // Rotate runs clockwise from 200 degrees over the top; Speaker's waves open to the right.
    struct Probe {
        Icon icon;
        double fx, fy;
        bool painted;
        const char* where;
    } const probes[] = {
        {Icon::Rotate, 0.5, 0.22, true, "Rotate top"},
        {Icon::Rotate, 0.18, 0.54, true, "Rotate left"},
        {Icon::Rotate, 0.82, 0.54, true, "Rotate right"},
        {Icon::Rotate, 0.5, 0.86, false, "Rotate bottom"},
        {Icon::Rotate, 0.34, 0.817, false, "Rotate lower left"},
        {Icon::Speaker, 0.92, 0.5, true, "Speaker outer wave"},
        {Icon::Speaker, 0.844, 0.245, true, "Speaker outer wave at 45 degrees"},
        {Icon::Speaker, 0.66, 0.14, false, "Speaker above the waves"},
        {Icon::Speaker, 0.7, 0.5, true, "Speaker inner wave"},
    };
    for (const Probe& p : probes) {
        const QImage img = drawn(p.icon, 96, Qt::white);
        const QPoint at(int(p.fx * 96), int(p.fy * 96));
        int best = 0; // the strongest coverage within a pixel of the point
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = std::max(best, img.pixelColor(at + QPoint(dx, dy)).alpha());
        // A point counts as painted when some pixel of its 3 x 3 neighbourhood has alpha above
        // 128, which tolerates anti-aliased edges landing a pixel off.
        EXPECT_EQ(best > 128, p.painted) << p.where << ": coverage " << best;
    }
}

TEST(DrawIcon, LeavesThePainterAsItFoundItAndDrawsNothingOutOfRange)
{
    QImage img = canvas(48);
    QPainter p(&img);
    const QPen pen(Qt::green, 5);
    const QBrush brush(Qt::yellow);
    QFont font = p.font();
    font.setPixelSize(7);
    p.setPen(pen);
    p.setBrush(brush);
    p.setFont(font);
    // Every symbol is drawn on one painter preset with its own pen, brush and font, so the checks
    // below show that drawIcon restores each of them and leaves antialiasing off.
    for (int i = 0; i < orvik::kIconCount; ++i)
        orvik::drawIcon(p, Icon(i), QRectF(0, 0, 48, 48), Qt::red);
    EXPECT_EQ(p.pen(), pen);
    EXPECT_EQ(p.brush(), brush);
    EXPECT_EQ(p.font().pixelSize(), 7);
    EXPECT_FALSE(p.renderHints().testFlag(QPainter::Antialiasing));
    p.end();

    // One value below and one past the valid icon range must paint nothing.
    for (int outside : {-1, orvik::kIconCount}) {
        const QImage none = drawn(Icon(outside), 24, Qt::white);
        bool empty = true;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                empty = empty && none.pixelColor(x, y).alpha() == 0;
        EXPECT_TRUE(empty) << "icon value " << outside;
    }
}

// Every symbol in every look at 24 and 48 px, for looking at the drawing.
TEST(IconButton, ContactSheet)
{
    struct Column {
        Style style;
        bool checked;
        bool disabled;
        bool lightBackdrop;
    } const columns[] = {
        {Style::Plain, false, false, false},       {Style::Plain, false, true, false},
        {Style::Toggle, true, false, false},       {Style::RoundRed, false, false, false},
        {Style::LightSquare, false, false, true},  {Style::LightRound, false, false, true},
        {Style::ToggleSquare, false, false, true}, {Style::ToggleSquare, true, false, true},
        {Style::Outline, false, false, true},
    };
    const int sides[] = {24, 48};
    const int gap = 8;
    const int columnCount = int(std::size(columns));
    int sheetWidth = gap;
    // The width is the leading gap plus, for each side, nine columns of side + gap and a trailing
    // gap: 8 + 9 x 32 + 8 + 9 x 56 + 8 = 816 pixels.
    for (int side : sides)
        sheetWidth += columnCount * (side + gap) + gap;
    // Rows are 48 + gap tall for both sides, so the 24 px and 48 px buttons of one symbol share a
    // row.
    const int sheetHeight = gap + orvik::kIconCount * (48 + gap);
    QImage sheet(sheetWidth, sheetHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(128, 128, 128));
    QPainter p(&sheet);
    int left = gap;
    for (int side : sides) {
        for (int col = 0; col < columnCount; ++col) {
            const Column& c = columns[col];
            for (int i = 0; i < orvik::kIconCount; ++i) {
                const QPoint at(left + col * (side + gap), gap + i * (48 + gap));
                // Each button sits on a backdrop gap / 2 larger on every side, light for the light
                // looks and dark for the rest.
                p.fillRect(QRect(at - QPoint(gap / 2, gap / 2), QSize(side + gap, side + gap)),
                           c.lightBackdrop ? QColor(245, 245, 245) : QColor(40, 40, 48));
                IconButton b(Icon(i), c.style);
                b.setFixedSize(side, side);
                b.setChecked(c.checked);
                b.setDisabled(c.disabled);
                // The button needs no shown window here; render draws it straight into its cell on
                // the sheet.
                b.render(&p, at, QRegion(), QWidget::DrawChildren);
            }
        }
        left += columnCount * (side + gap) + gap;
    }
    p.end();
    const QString path = QStringLiteral(TINTREL_BINARY_DIR "/icons-contact-sheet.png");
    // Only a successful save is checked; nothing is asserted about the sheet's pixels.
    EXPECT_TRUE(sheet.save(path)) << path.toStdString();
}

} // namespace
