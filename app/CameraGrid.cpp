// The camera grid: the main page of the camera menu, one line of four cells per camera row.
#include "app/Menu.h"
#include "app/ProgressBar.h"
#include "app/cardsets/LocSpin.h"

#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

using orvik::Icon;
using orvik::IconButton;
using orvik::L;

namespace {

// The grid's sizes for one screen unit, each truncated once.
struct Sizes {
    // Each size is its design pixel count times the unit, cut to an int once, so all cells built
    // with one unit share exact spacing; applyWidth comes from the cut big, e.g. u = 1.5 gives big
    // 45 and applyWidth 67.
    explicit Sizes(double u)
        : pad10(int(10 * u)), pad8(int(8 * u)), pad6(int(6 * u)), sp4(int(4 * u)), sp3(int(3 * u)), sp2(int(2 * u)),
          big(int(30 * u)), small(int(24 * u)), applyWidth(big * 3 / 2), barWidth(int(120 * u)), barHeight(int(14 * u)),
          badge(int(14 * u))
    {
    }
    // The pad and sp values are margins and spacings, big and small the two square button sides,
    // badge the side of the auto-LUT check mark, and barWidth and barHeight the progress bar's
    // fixed size.
    int pad10, pad8, pad6, sp4, sp3, sp2, big, small, applyWidth, barWidth, barHeight, badge;
};

// side goes both into the button's own side field and into its fixed size, so no layout can
// stretch the button off its square.
IconButton* iconButton(Icon icon, IconButton::Style style, int side, const QString& tip, QWidget* parent)
{
    auto* b = new IconButton(icon, style, parent);
    b->side = side;
    b->setFixedSize(side, side);
    b->setToolTip(tip);
    return b;
}

// A cell's vertical layout with its margins, spacing and the stretch above the content.
QVBoxLayout* cellColumn(QWidget* cell, QMargins margins, int spacing)
{
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(margins);
    v->setSpacing(spacing);
    // The leading stretch, paired with the closing addStretch each caller adds, centres the cell's
    // content vertically.
    v->addStretch();
    return v;
}

// A line holding the widget, a stretch, and a spacing that keeps it clear of the cell's corner buttons.
QHBoxLayout* lineWithRoom(QWidget* w, int room)
{
    auto* line = new QHBoxLayout;
    line->addWidget(w);
    line->addStretch();
    // The callers pass the corner button's side plus a small spacing, so text and the bar never
    // run under the cell's topRight or bottomRight button.
    line->addSpacing(room);
    return line;
}

} // namespace

// Row 0 of the grid holds the four column heads and rows 1..n the camera rows; link buttons for
// partnered neighbours are added after the cells, then placed over them.
void Menu::buildGrid(QVBoxLayout* content, double u)
{
    const Sizes s(u);
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    content->addLayout(grid);

    const QString heads[4] = {L("Camera"), QStringLiteral("LUT"), L("Adjustment"), L("Result")};
    for (int c = 0; c < 4; ++c) {
        auto* cell = new orvik::Cell(this);
        // Only the last head sets noRight, as every result cell does too.
        cell->noRight = c == 3;
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(s.pad10, s.pad6, s.pad10, s.pad6);
        auto* label = new QLabel(heads[c], cell);
        label->setObjectName("head");
        line->addWidget(label);
        grid->addWidget(cell, 0, c);
    }

    // shownRows is at least 1, so a menu with no rows still shows one row of cells.
    const int n = shownRows();
    QList<QWidget*> cameraCells;
    for (int i = 0; i < n; ++i) {
        orvik::Cell* cells[4] = {cameraCell(i, u), lutCell(i, u), adjustCell(i, u), resultCell(i, u)};
        for (int c = 0; c < 4; ++c) {
            // Only the last camera row sets noBottom; with n = 3 that is row index 2 only.
            cells[c]->noBottom = i == n - 1;
            grid->addWidget(cells[c], i + 1, c);
        }
        // The camera cells are kept in row order so a link can be centred between the cells of
        // rows k and k + 1.
        cameraCells << cells[0];
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 0);

    // Links appear only for neighbouring rows whose cameras are partners; e.g. CamMain at row 0
    // and CamPrompter at row 1 give one link at k = 0, while the same cameras at rows 0 and 2 give
    // none.
    if (integrated && rowCount > 1)
        for (int k = 0; k + 1 < n; ++k)
            if (partnerRow(k) == k + 1)
                addLink(k, cameraCells[k], cameraCells[k + 1], u);

    finishBuild();
    placeLinks();
    // The cells have their final geometry only once the layout has settled.
    QTimer::singleShot(0, this, [this] { placeLinks(); });
}

// The row's takeButton, fileLabel, progressBar, sourceEye and rotateButton pointers are stored in
// the row here, so later updates can reach them until build clears them.
orvik::Cell* Menu::cameraCell(int i, double u)
{
    const Sizes s(u);
    Row& r = rows[i];
    const bool hasPicture = !r.display.isNull();
    const bool camera = !r.camId.isEmpty();
    auto* cell = new orvik::Cell(this);
    QVBoxLayout* v = cellColumn(cell, {s.pad10, s.pad8, s.pad10, s.pad8}, s.sp4);

    auto* name = new QLabel(r.name, cell);
    name->setObjectName("cam");
    if (r.hostCurrent)
        name->setStyleSheet("color:rgb(168,85,247);");
    v->addLayout(lineWithRoom(name, s.small + s.sp2));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(s.sp4);
    IconButton* load = iconButton(Icon::Folder, IconButton::Style::Plain, s.big, L("Load file"), cell);
    connect(load, &IconButton::clicked, this, [this, i] { loadImage(i); });
    // The tooltip has three cases: without integration or a camera it keeps the generic text, with
    // stills allowed it names the camera, and during a stream session it says why the button is
    // off.
    QString takeTip = L("Take picture (integrated only)");
    if (integrated && camera)
        takeTip = stillsAllowed
                      ? L("Live picture of %1: any key or click takes the picture (3 frames averaged)").arg(r.name)
                      : L("Take picture: not possible during a stream session");
    r.takeButton = iconButton(Icon::Camera, IconButton::Style::Plain, s.big, takeTip, cell);
    // All four conditions must hold, and a busy row keeps the button disabled so no second picture
    // can start.
    r.takeButton->setEnabled(integrated && stillsAllowed && camera && !r.busy);
    connect(r.takeButton, &IconButton::clicked, this, [this, i] {
        // With no onTakePicture set, the click does nothing.
        if (onTakePicture)
            onTakePicture(i);
    });
    buttons->addWidget(load);
    buttons->addWidget(r.takeButton);
    buttons->addStretch();
    v->addLayout(buttons);

    // While the row is busy, the file line shows busyText and busyTip instead of the picture's
    // short name and full path.
    r.fileLabel = new QLabel(r.busy ? r.busyText : orvik::shortName(r.picturePath), cell);
    r.fileLabel->setObjectName("file");
    // The full path, as loading the picture shows it.
    r.fileLabel->setToolTip(r.busy ? r.busyTip : QDir::toNativeSeparators(r.picturePath));
    v->addLayout(lineWithRoom(r.fileLabel, s.small + s.sp2));

    r.progressBar = new ProgressBar(cell);
    r.progressBar->setFixedSize(s.barWidth, s.barHeight);
    // The progress is clamped before it reaches the bar, e.g. 1.3 shows as a full bar and -0.2 as
    // an empty one.
    r.progressBar->value = std::clamp(r.progress, 0.0, 1.0);
    // Keeping the size when hidden stops the cell from changing height when a row becomes busy and
    // the bar appears.
    QSizePolicy keep = r.progressBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    r.progressBar->setSizePolicy(keep);
    r.progressBar->setVisible(r.busy);
    v->addLayout(lineWithRoom(r.progressBar, s.small + s.sp2));
    v->addStretch();

    r.sourceEye = iconButton(Icon::Eye, IconButton::Style::Toggle, s.small, L("Show source picture"), cell);
    r.sourceEye->setEnabled(hasPicture);
    // The eye starts checked when shown holds this row's source entry, so a rebuild keeps what the
    // user had open.
    r.sourceEye->setChecked(shown.contains(Shown{i, false}));
    // Eyes follow clicks only: a workflow may check one from code before it calls toggleEye itself.
    connect(r.sourceEye, &IconButton::clicked, this, [this, i](bool on) { toggleEye(i, false, on); });
    cell->topRight = r.sourceEye;

    r.rotateButton = iconButton(Icon::Rotate, IconButton::Style::Toggle, s.small,
                                L("Rotate picture by 180 degrees (purple = rotated)"), cell);
    r.rotateButton->setEnabled(hasPicture);
    // The button mirrors r.rotated, and rotate ignores a click state that already matches it.
    r.rotateButton->setChecked(r.rotated);
    connect(r.rotateButton, &IconButton::clicked, this, [this, i](bool on) { rotate(i, on); });
    cell->bottomRight = r.rotateButton;
    return cell;
}

orvik::Cell* Menu::lutCell(int i, double u)
{
    const Sizes s(u);
    Row& r = rows[i];
    auto* cell = new orvik::Cell(this);
    QVBoxLayout* v = cellColumn(cell, {s.pad10, s.pad8, s.pad10, s.pad8}, s.sp4);

    // The blank label in the cam style takes the height of the name line, so these buttons line up
    // with the camera column's.
    auto* spacer = new QLabel(QStringLiteral(" "), cell);
    spacer->setObjectName("cam");
    v->addWidget(spacer);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(s.sp4);
    IconButton* load = iconButton(Icon::Folder, IconButton::Style::Plain, s.big, L("Load LUT"), cell);
    connect(load, &IconButton::clicked, this, [this, i] { loadLut(i); });
    r.autoButton = iconButton(Icon::Chart, IconButton::Style::Plain, s.big, QStringLiteral("Auto-LUT"), cell);
    // Auto-LUT is enabled only once the row has a display picture.
    r.autoButton->setEnabled(!r.display.isNull());
    connect(r.autoButton, &IconButton::clicked, this, [this, i] { enterAuto(i); });
    buttons->addWidget(load);
    buttons->addWidget(r.autoButton);
    buttons->addStretch();
    v->addLayout(buttons);

    // With autoLut the label reads Auto-LUT and gets a checked badge after it; otherwise it shows
    // the short name of lutPath.
    r.lutLabel = new QLabel(r.autoLut ? QStringLiteral("Auto-LUT") : orvik::shortName(r.lutPath), cell);
    r.lutLabel->setObjectName("file");
    if (r.autoLut) {
        auto* line = new QHBoxLayout;
        line->setSpacing(s.sp4);
        auto* badge = new orvik::CheckBadge(cell);
        badge->checked = true;
        badge->setFixedSize(s.badge, s.badge);
        line->addWidget(r.lutLabel);
        line->addWidget(badge);
        line->addStretch();
        v->addLayout(line);
    } else {
        v->addWidget(r.lutLabel);
    }
    v->addStretch();
    return cell;
}

orvik::Cell* Menu::adjustCell(int i, double u)
{
    const Sizes s(u);
    Row& r = rows[i];
    auto* cell = new orvik::Cell(this);
    auto* form = new QFormLayout(cell);
    form->setContentsMargins(s.pad10, s.pad6, s.pad10, s.pad6);
    form->setHorizontalSpacing(s.pad8);
    form->setVerticalSpacing(s.sp3);

    // Values are set before the signals are connected, so that a rebuild never marks the row as changed.
    auto* gainBox = new QSpinBox(cell);
    // Gain is a whole percent from 0 to 400.
    gainBox->setRange(0, 400);
    gainBox->setSuffix(QStringLiteral(" %"));
    gainBox->setValue(r.gain);
    // Each change writes straight into rows[i] and marks the row changed, so closing the menu asks
    // before this edit is lost, then calls refresh.
    connect(gainBox, &QSpinBox::valueChanged, this, [this, i](int v) {
        rows[i].gain = v;
        rows[i].changed = true;
        refresh();
    });
    // The range is set before the value, so a stored value outside the range is clamped to it
    // rather than kept.
    const auto decimalBox = [cell](double lo, double hi, double value) {
        auto* box = new LocSpin(cell);
        box->setRange(lo, hi);
        box->setSingleStep(0.01);
        box->setDecimals(2);
        box->setValue(value);
        return box;
    };
    // Gamma runs from -3 to 3 and saturation from -1 to 5, both in steps of 0.01.
    LocSpin* gammaBox = decimalBox(-3, 3, r.gamma);
    connect(gammaBox, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
        rows[i].gamma = v;
        rows[i].changed = true;
        refresh();
    });
    LocSpin* saturationBox = decimalBox(-1, 5, r.saturation);
    connect(saturationBox, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
        rows[i].saturation = v;
        rows[i].changed = true;
        refresh();
    });
    form->addRow(QStringLiteral("Gain"), gainBox);
    form->addRow(QStringLiteral("Gamma"), gammaBox);
    form->addRow(L("Saturation"), saturationBox);
    return cell;
}

orvik::Cell* Menu::resultCell(int i, double u)
{
    const Sizes s(u);
    Row& r = rows[i];
    const bool camera = !r.camId.isEmpty();
    auto* cell = new orvik::Cell(this);
    // Every result cell sets noRight, as the last column head does.
    cell->noRight = true;
    auto* v = new QVBoxLayout(cell);
    // Half the corner button's side is added to the right margin so the content keeps clear of the
    // result eye.
    v->setContentsMargins(s.pad10, s.pad8, s.small / 2 + s.pad10, s.pad8);

    r.modeBox = new QComboBox(cell);
    r.modeBox->addItems({L("Still image"), QStringLiteral("Live")});
    // Index 1 means live; the handler turns the chosen index back into that flag, and activated
    // fires only for a choice the user makes, not for this setCurrentIndex.
    r.modeBox->setCurrentIndex(r.liveResult ? 1 : 0);
    r.modeBox->setEnabled(integrated && stillsAllowed && camera);
    QString modeTip = L("Live result (integrated only)");
    if (integrated && camera)
        modeTip = stillsAllowed
                      ? L("Result from the still image or live: the current picture of %1 through the LUT").arg(r.name)
                      : L("Live result: not possible during a stream session");
    r.modeBox->setToolTip(modeTip);
    connect(r.modeBox, &QComboBox::activated, this, [this, i](int index) {
        if (onResultMode)
            onResultMode(i, index == 1);
    });
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(r.modeBox);
    // The same half button side plus a spacing keeps the mode box clear of the eye in the
    // top-right corner.
    top->addSpacing(s.small / 2 + s.sp4);
    v->addLayout(top);
    v->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(s.sp4);
    IconButton* save = iconButton(Icon::Save, IconButton::Style::Plain, s.big, L("Save LUT"), cell);
    connect(save, &IconButton::clicked, this, [this, i] {
        if (onSaveLut)
            onSaveLut(i);
    });
    auto* apply = new IconButton(Icon::ApplyToHost, IconButton::Style::Plain, cell);
    apply->side = s.big;
    // The apply button is wider than tall, at applyWidth of 1.5 times big, and g_level picks which
    // of the two images it shows.
    apply->setFixedSize(s.applyWidth, s.big);
    apply->image =
        QImage(orvik::g_level == 0 ? QStringLiteral(":/icons/K-16x16.png") : QStringLiteral(":/icons/K-32x32.png"));
    // Applying needs integration and a camera, but unlike the mode box it stays enabled during a
    // stream session.
    apply->setEnabled(integrated && camera);
    apply->setToolTip(integrated && camera ? L("Save LUT and apply it in Kestrane (%1)").arg(r.name)
                                           : L("Apply LUT (integrated only)"));
    connect(apply, &IconButton::clicked, this, [this, i] {
        if (onApplyLut)
            onApplyLut(i);
    });
    buttons->addWidget(save);
    buttons->addWidget(apply);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();

    r.resultEye = iconButton(Icon::Eye, IconButton::Style::Toggle, s.small, L("Show result"), cell);
    // The result eye is usable with a display picture or in live mode.
    r.resultEye->setEnabled(!r.display.isNull() || r.liveResult);
    r.resultEye->setChecked(shown.contains(Shown{i, true}));
    connect(r.resultEye, &IconButton::clicked, this, [this, i](bool on) { toggleEye(i, true, on); });
    cell->topRight = r.resultEye;
    return cell;
}

// The toggle is a child of the menu rather than of a cell, so placeLinks can move it over the
// border between the two camera cells; its state starts from rows[k].linked.
void Menu::addLink(int k, QWidget* upper, QWidget* lower, double u)
{
    const Sizes s(u);
    IconButton* b =
        iconButton(Icon::Link, IconButton::Style::Toggle, s.small,
                   L("Link %1 and %2: both live side by side, one key press captures both (purple = linked)")
                       .arg(rows[k].name, rows[k + 1].name),
                   this);
    b->setChecked(rows[k].linked);
    // Linking is possible only while stills are allowed.
    b->setEnabled(stillsAllowed);
    connect(b, &IconButton::clicked, this, [this, k](bool on) {
        // Both rows get the same flag, so either row of the pair tells whether they are linked.
        rows[k + 1].linked = on;
        rows[k].linked = on;
        if (onLink)
            onLink(k, k + 1, on);
    });
    // links is cleared in build, so each grid build starts with no links.
    links.append({b, upper, lower});
}

// A turn of 180 degrees is a mirror on both axes, applied to display and source alike; returning
// early when the state already matches keeps a repeated toggle from turning the picture back.
void Menu::rotate(int i, bool on)
{
    Row& r = rows[i];
    if (r.display.isNull() || on == r.rotated)
        return;
    r.display = r.display.mirrored(true, true);
    r.source = r.source.mirrored(true, true);
    r.rotated = on;
    refresh();
}

// Each link is centred horizontally on the upper cell and vertically on the gap between the cells,
// e.g. an upper bottom of 99 and a lower top of 101 put its centre at y 100; raise keeps it above
// the cells it overlaps.
void Menu::placeLinks()
{
    for (const Link& link : links) {
        const QRect a = link.upper->geometry();
        const QRect b = link.lower->geometry();
        const QSize size = link.button->size();
        link.button->move((a.left() + a.right()) / 2 - size.width() / 2,
                          (a.bottom() + b.top()) / 2 - size.height() / 2);
        link.button->raise();
    }
}

// The cells move with the window, so the links are placed again once the base class has handled
// the resize.
void Menu::resizeEvent(QResizeEvent* e)
{
    MenuWindow::resizeEvent(e);
    placeLinks();
}
