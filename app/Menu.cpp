/*
 * Switches the menu between the camera grid and the auto-LUT page, asks before unsaved LUT changes
 * are discarded, and builds the scaled style sheet. build names the rows without a camera, applies
 * the style and clears every widget pointer the rows hold, then builds either the auto page for
 * autoRow or the grid. enterAuto stashes the row's LUT and empties it, and exitAuto puts the stash
 * back or drops it. Both change the page on a queued timer and then call onPageChanged. Edits and
 * eye toggles report through refresh, which calls onChanged only when it is set.
 */
#include "app/Menu.h"

#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"

#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

// Once true, every later confirmDiscard returns true without asking again; it is set by a yes
// answer or by a call with no unsaved names.
bool g_quitConfirmed = false;

namespace {

// The template's placeholders filled one at a time, the lowest first.
QString filled(QString text, std::initializer_list<int> values)
{
    for (const int v : values)
        text = text.arg(v);
    return text;
}

} // namespace

bool confirmDiscard(QWidget* parent, const QStringList& names)
{
    if (g_quitConfirmed)
        return true;
    // An empty list needs no question; a no answer leaves the flag false, so the caller gets false
    // and the close stops.
    if (names.isEmpty() ||
        orvik::askYesNo(parent, QStringLiteral("Tintrel"),
                        orvik::L("The LUT changes of %1 have not been saved. Close anyway?").arg(names.join(", "))))
        g_quitConfirmed = true;
    return g_quitConfirmed;
}

Menu::Menu()
{
    build();
}

int Menu::shownRows() const
{
    // Clamped to 1..kRows: a rowCount of 0 still shows one row, and a rowCount above kRows shows
    // kRows rows.
    return std::max(1, std::min(rowCount, kRows));
}

bool Menu::confirmUnsavedRows()
{
    QStringList names;
    // Unlike shownRows this has no floor of one, so with a rowCount of 0 no row is checked and
    // closing needs no question.
    for (int i = 0; i < std::min(rowCount, kRows); ++i)
        if (rows[i].changed)
            names << rows[i].name;
    return confirmDiscard(this, names);
}

bool Menu::confirmClose()
{
    return confirmUnsavedRows();
}

QString Menu::title() const
{
    if (autoRow >= 0 && autoRow < kRows)
        return QStringLiteral("Auto-LUT · %1").arg(rows[autoRow].name);
    return orvik::L("Edit LUT");
}

QString Menu::styleSheetFor(double u) const
{
    const auto px = [u](double k) { return int(k * u); };
    const QString t1 = filled(
        QStringLiteral("QWidget{color:rgba(255,255,255,230);font-family:'Segoe UI';font-size:%1px;}"
                       "QSpinBox,QDoubleSpinBox{background:rgba(0,0,0,90);border:1px solid rgba(255,255,255,140);"
                       "border-radius:%2px;padding:%3px %4px;min-width:%5px;}"
                       "QSpinBox:focus,QDoubleSpinBox:focus{border:1px solid rgb(168,85,247);}"
                       "QSpinBox::up-button,QSpinBox::down-button,QDoubleSpinBox::up-button,"
                       "QDoubleSpinBox::down-button{width:0px;border:none;}"
                       "QLabel#head{font-weight:bold;}QLabel#cam{font-weight:bold;}"
                       "QLabel#file{color:rgba(255,255,255,170);}"),
        {px(15), px(5), px(2), px(6), px(54)});
    // The arrow is a triangle of borders. Qt cuts a border's ends on the slant only beside borders it can see and
    // of another colour, so the side borders are black at alpha 1 rather than transparent.
    const int arrow = std::max(3, px(5));
    // The arrow is one pixel taller than half its width: a unit of 1 gives side borders of 5 and a
    // top border of 6, and small units still give at least 3 and 4.
    const QString t2 = filled(
        QStringLiteral(
            "QPushButton{background:rgba(0,0,0,90);border:1px solid rgba(255,255,255,140);border-radius:%1px;"
            "padding:%2px %3px;}"
            "QPushButton:hover{border:1px solid rgb(168,85,247);}"
            "QPushButton:checked{background:rgb(168,85,247);border:1px solid rgb(168,85,247);color:#fff;}"
            "QPushButton:disabled{color:rgba(255,255,255,80);border:1px solid rgba(255,255,255,50);}"
            "QPushButton#go{font-weight:bold;padding:%4px %3px;}"
            "QComboBox{background:rgba(0,0,0,90);border:1px solid rgba(255,255,255,140);border-radius:%1px;"
            "padding:%2px %3px;min-width:%5px;}"
            "QComboBox:hover{border:1px solid rgb(168,85,247);}"
            "QComboBox::drop-down{border:none;width:%6px;}"
            "QComboBox::down-arrow{width:0;height:0;border-left:%7px solid rgba(0,0,0,1);"
            "border-right:%7px solid rgba(0,0,0,1);border-top:%8px solid rgba(255,255,255,230);}"
            "QComboBox QAbstractItemView{background:#222;color:#eee;border:1px solid rgba(255,255,255,140);outline:0;"
            "selection-background-color:rgb(168,85,247);selection-color:#fff;}"
            "QFrame#sep{background:rgba(255,255,255,90);border:none;}"
            "QLabel#warn{color:rgb(248,113,113);}"),
        {px(5), px(3), px(10), px(6), px(170), px(20), arrow, arrow + 1});
    // The spin boxes' context menus: dark like the drop-down lists, as the menu's white text would not show on
    // Qt's light pop-up.
    const QString t3 = filled(
        QStringLiteral("QMenu{background:#222;color:#eee;border:1px solid rgba(255,255,255,140);}"
                       "QMenu::item{padding:%1px %2px;}"
                       "QMenu::item:selected{background:rgb(168,85,247);color:#fff;}"
                       "QMenu::item:disabled{color:#999;}"
                       "QMenu::separator{height:1px;background:rgba(255,255,255,90);margin:%1px 0;}"),
        {px(3), px(10)});
    return t1 + t2 + t3;
}

void Menu::build()
{
    // Rows with a camera id keep the name they already have; only the others get a numbered name.
    for (int i = 0; i < kRows; ++i)
        if (rows[i].camId.isEmpty())
            rows[i].name = orvik::L("Camera %1").arg(i + 1);
    const double u = orvik::U(screen());
    setStyleSheet(styleSheetFor(u));
    QVBoxLayout* content = buildChrome(u);
    // Every row's widget pointers are reset before either page is built; on the auto page they
    // stay null, since only the grid cells set them.
    for (Row& r : rows) {
        r.sourceEye = r.resultEye = r.rotateButton = r.takeButton = r.autoButton = nullptr;
        r.fileLabel = r.lutLabel = nullptr;
        r.progressBar = nullptr;
        r.modeBox = nullptr;
    }
    links.clear();
    forgetAutoWidgets();
    // The auto page gets a back action that restores the stashed LUT, and the grid is not built at
    // all while autoRow is set.
    if (autoRow >= 0) {
        addBack(u, [this] { exitAuto(true); });
        buildAuto(content, u);
        finishBuild();
        return;
    }
    buildGrid(content, u);
}

void Menu::resetMeasuring()
{
    // Puts the measuring state back to its defaults: gain 100, no current card, no marked corners,
    // no hand-set levels and no reference row.
    lift = 0;
    gain = 100;
    currentCard = -1;
    cornerCount = {0, 0};
    levels = tintrel::LevelResult{};
    levelsByHand = false;
    refRow = -1;
}

void Menu::refresh()
{
    if (onChanged)
        onChanged();
}

void Menu::enterAuto(int m)
{
    // A second click before the page opens would stash the LUT the first one has just taken out of its row.
    if (m < 0 || m >= std::min(rowCount, kRows) || enteringAuto)
        return;
    enteringAuto = true;
    Row& r = rows[m];
    stashLutPath = r.lutPath;
    stashLut = r.lut;
    stashAutoLut = r.autoLut;
    stashChanged = r.changed;
    // The row's LUT is emptied for the auto page, and lutGeneration is raised so the emptied LUT
    // counts as a new one.
    r.lutPath.clear();
    r.autoLut = false;
    r.lut = tintrel::Lut3D{};
    ++r.lutGeneration;
    // The page changes on the next turn, once the clicked button's handler has returned.
    QTimer::singleShot(0, this, [this, m] {
        enteringAuto = false;
        autoRow = m;
        resetMeasuring();
        rebuild();
        if (onPageChanged)
            onPageChanged();
    });
}

void Menu::exitAuto(bool restore)
{
    // With restore, the stashed path, LUT, auto flag and changed flag go back into the row;
    // without it the row keeps whatever LUT the auto page left in it.
    if (restore && autoRow >= 0 && autoRow < kRows) {
        Row& r = rows[autoRow];
        r.lutPath = stashLutPath;
        r.lut = std::move(stashLut);
        r.autoLut = stashAutoLut;
        r.changed = stashChanged;
        ++r.lutGeneration;
    }
    // The stash is cleared either way, so a later exit cannot restore an old LUT.
    stashLutPath.clear();
    stashLut = tintrel::Lut3D{};
    stashAutoLut = false;
    stashChanged = false;
    autoRow = -1;
    resetMeasuring();
    // autoRow is already -1 when the timer fires, so the queued rebuild always builds the grid.
    QTimer::singleShot(0, this, [this] {
        rebuild();
        if (onPageChanged)
            onPageChanged();
    });
}

int Menu::partnerRow(int row) const
{
    if (row < 0 || row >= std::min(rowCount, kRows))
        return -1;
    // Each pair appears in both directions, so either camera of a pair finds the other.
    static const QPair<QString, QString> kPartners[] = {{"CamMain", "CamPrompter"},
                                                        {"CamPrompter", "CamMain"},
                                                        {"CamOverhead", "CamDroid"},
                                                        {"CamDroid", "CamOverhead"}};
    QString partner;
    for (const auto& [id, other] : kPartners)
        if (rows[row].camId == id)
            partner = other;
    if (partner.isEmpty())
        return -1;
    // The partner is the first row whose camera id matches; if no shown row has it, the result is
    // -1.
    for (int j = 0; j < std::min(rowCount, kRows); ++j)
        if (rows[j].camId == partner)
            return j;
    return -1;
}

void Menu::toggleEye(int row, bool result, bool on)
{
    const Shown entry{row, result};
    // Unchecking removes every matching entry, so a repeated entry cannot keep the view shown.
    if (!on) {
        shown.removeAll(entry);
        refresh();
        return;
    }
    // At most four views are shown: a fifth click unchecks the eye it has just checked and adds
    // nothing.
    if (shown.size() >= 4) {
        if (row >= 0 && row < kRows)
            if (orvik::IconButton* eye = result ? rows[row].resultEye : rows[row].sourceEye)
                eye->setChecked(false);
        return;
    }
    shown.append(entry);
    refresh();
}
