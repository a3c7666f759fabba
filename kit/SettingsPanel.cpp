/*
 * A frameless, always-on-top tool window for picking the monitor, menu size and language, plus an
 * optional check box. Each user change goes to the matching hook. The set functions change the
 * fields with signals blocked, so they never call those hooks. restyle(unit) sizes the style
 * sheet, spacing and close button from one unit and fixes the panel to its content. setMoveOption
 * and relocalize restyle again with the last unit.
 */
#include "kit/SettingsPanel.h"

#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace orvik {

namespace {

// %1 text, %2 title, %3 box radius, %4 and %5 box padding, %6 box width, %7 drop-down width, %8 arrow side
// borders, %9 arrow height. The arrow is a triangle made of borders; Qt cuts a border's ends on the slant only
// beside borders it can see, so the side borders are white at alpha 1 rather than transparent.
constexpr char kPanelStyle[] =
    "QWidget{color:#111;font-family:'Segoe UI';font-size:%1px;}"
    "QLabel#title{font-weight:bold;font-size:%2px;}"
    "QComboBox{background:#fff;border:1px solid #9a9a9a;border-radius:%3px;padding:%4px %5px;min-width:%6px;}"
    "QComboBox:hover{border:1px solid rgb(168,85,247);}"
    "QComboBox::drop-down{border:none;width:%7px;}"
    "QComboBox::down-arrow{width:0;height:0;border-left:%8px solid rgba(255,255,255,1);"
    "border-right:%8px solid rgba(255,255,255,1);border-top:%9px solid #222;}"
    "QComboBox QAbstractItemView{background:#fff;color:#111;border:1px solid #9a9a9a;outline:none;"
    "selection-background-color:rgb(168,85,247);selection-color:#fff;}";

// "Manufacturer Model", or the system's name for the screen when both are empty.
QString screenName(const QScreen* screen)
{
    // If one part is empty the trim drops the extra space. If both are empty only the space is
    // left, which trims to empty and falls back to the system's name.
    const QString name = (screen->manufacturer() + ' ' + screen->model()).trimmed();
    return name.isEmpty() ? screen->name() : name;
}

QFormLayout* formOf(const QWidget* panel)
{
    return panel->findChild<QFormLayout*>();
}

void selectQuietly(QComboBox* box, int index)
{
    // The blocker lifts its block when it leaves scope.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

} // namespace

SettingsPanel::SettingsPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // paintEvent draws the frame with paintLightFrame, so the widget's own background stays
    // unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    titleLabel = new QLabel(L("Settings"), this);
    titleLabel->setObjectName("title");
    layout->addWidget(titleLabel);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(form);

    monitorBox = new QComboBox(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Item i is screens[i], shown from 1, as in "1: Name, 1920x1080". The list is made once, so
    // screens added later do not appear.
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        monitorBox->addItem(
            QStringLiteral("%1: %2, %3x%4").arg(i + 1).arg(screenName(screens[i])).arg(g.width()).arg(g.height()));
    }
    levelBox = new QComboBox(this);
    levelBox->addItems({L("Small"), L("Medium"), L("Large")});
    levelBox->setCurrentIndex(g_level);
    languageBox = new QComboBox(this);
    // Left untranslated; setLanguage's 0 to 2 follow this order.
    languageBox->addItems({QStringLiteral("Deutsch"), QStringLiteral("English"), QString::fromUtf8("Français")});
    moveOptionBox = new QCheckBox(L("Offer to move into Kestrane"), this);

    form->addRow(L("Monitor:"), monitorBox);
    form->addRow(L("Menu size:"), levelBox);
    form->addRow(L("Language:"), languageBox);
    form->addRow(moveOptionBox);
    // The row stays hidden until setMoveOption shows it.
    form->setRowVisible(moveOptionBox, false);

    closeButton = new IconButton(Icon::Close, IconButton::Style::RoundRed, this);
    closeButton->setToolTip(L("Close"));
    // Closing only hides the panel.
    connect(closeButton, &IconButton::clicked, this, &QWidget::hide);

    // The hooks are read when the signal comes, so that they can be set after construction.
    const auto tell = [this](auto* sender, auto signal, auto& hook) {
        // The lambda holds a reference to the member hook, and an unset hook ignores the signal.
        // value is the new index, or the check state for the box.
        connect(sender, signal, this, [&hook](auto value) {
            if (hook)
                hook(value);
        });
    };
    tell(monitorBox, &QComboBox::currentIndexChanged, onMonitor);
    tell(levelBox, &QComboBox::currentIndexChanged, onLevel);
    tell(languageBox, &QComboBox::currentIndexChanged, onLanguage);
    tell(moveOptionBox, &QCheckBox::toggled, onMoveOption);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setMonitor(int index)
{
    selectQuietly(monitorBox, index);
}

void SettingsPanel::setLevel(int level)
{
    selectQuietly(levelBox, level);
}

void SettingsPanel::setLanguage(int language)
{
    // Out-of-range values are clamped. Example: 5 selects the third entry.
    selectQuietly(languageBox, std::clamp(language, 0, 2));
}

void SettingsPanel::setLanguageEnabled(bool enabled)
{
    languageBox->setEnabled(enabled);
}

void SettingsPanel::setMoveOption(bool visible, bool checked)
{
    {
        // Blocked so that onMoveOption hears only the user's clicks.
        const QSignalBlocker blocker(moveOptionBox);
        moveOptionBox->setChecked(checked);
    }
    formOf(this)->setRowVisible(moveOptionBox, visible);
    // Showing or hiding the row changes the panel's height, so it is refitted when visible or when
    // the row appears.
    if (isVisible() || visible)
        restyle(scale);
}

void SettingsPanel::relocalize()
{
    titleLabel->setText(L("Settings"));
    levelBox->setItemText(0, L("Small"));
    levelBox->setItemText(1, L("Medium"));
    levelBox->setItemText(2, L("Large"));
    const QFormLayout* form = formOf(this);
    const std::pair<QWidget*, const char*> rows[] = {
        {monitorBox, "Monitor:"}, {levelBox, "Menu size:"}, {languageBox, "Language:"}};
    // The check box's row has no label of its own, since its text sits on the box.
    for (const auto& [field, text] : rows)
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            label->setText(L(text));
    closeButton->setToolTip(L("Close"));
    moveOptionBox->setText(L("Offer to move into Kestrane"));
    // New texts can change widths, so the size is refitted.
    restyle(scale);
}

void SettingsPanel::restyle(double unit)
{
    const double x = unit;
    scale = x;
    // The arrow's side borders are 5 units, at least 3, and its height one more. Example: unit 1.5
    // gives 7 and 8.
    const int arrow = std::max(int(5 * x), 3);
    setStyleSheet(QString::fromLatin1(kPanelStyle)
                      .arg(int(15 * x))
                      .arg(int(17 * x))
                      .arg(int(6 * x))
                      .arg(int(3 * x))
                      .arg(int(8 * x))
                      .arg(int(150 * x))
                      .arg(int(22 * x))
                      .arg(arrow)
                      .arg(arrow + 1));
    const int side = int(26 * x);
    closeButton->side = side;
    closeButton->setFixedSize(side, side);
    layout()->setContentsMargins(int(20 * x), int(13 * x + 16 * x), int(20 * x), int(18 * x));
    layout()->setSpacing(int(12 * x));
    QFormLayout* form = formOf(this);
    form->setHorizontalSpacing(int(10 * x));
    form->setVerticalSpacing(int(8 * x));
    // The old fixed size would otherwise hold the minimum, and adjustSize could not shrink the
    // panel for a smaller unit or a hidden row.
    setMinimumSize(0, 0);
    adjustSize();
    setFixedSize(sizeHint());
    // The close button's place depends on the width fixed just above.
    placeClose();
    update();
}

void SettingsPanel::placeClose()
{
    placeLightClose(*closeButton, width(), scale, closeOffset);
}

void SettingsPanel::paintEvent(QPaintEvent*)
{
    paintLightFrame(*this, scale);
}

void SettingsPanel::resizeEvent(QResizeEvent*)
{
    // Keeps the close button placed after any size change.
    placeClose();
}

} // namespace orvik
