// The camera menu's Auto-LUT page: card set, levels, cards to mark, the fit's choices and the Auto-LUT button.

#include "app/Menu.h"
#include "app/autolut/LevelBar.h"
#include "app/cardsets/CardSets.h"
#include "app/cardsets/LocSpin.h"
#include "app/view/Preview.h"
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace {

// Output levels beyond these bounds, in percent, count as clipped, so exactly 0 % or 100 % raises
// no alarm.
const double kBlackClip = -0.5;
const double kWhiteClip = 100.5;

// The label gets stretch 0 and the combo box stretch 1, so the combo box takes the row's spare
// width.
QHBoxLayout* choiceRow(QVBoxLayout* page, double u, const QString& label, QComboBox* box)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(int(8 * u));
    row->addWidget(new QLabel(label), 0);
    row->addWidget(box, 1);
    page->addLayout(row);
    return row;
}

// The size scales with u like the rest of the page.
orvik::CheckBadge* badge(double u, bool checked)
{
    auto* b = new orvik::CheckBadge;
    b->setFixedSize(int(18 * u), int(18 * u));
    b->checked = checked;
    return b;
}

// Both level spins step by half a percent and show one decimal.
LocSpin* levelSpin(double lo, double hi, double value, const QString& tip)
{
    auto* spin = new LocSpin;
    spin->setRange(lo, hi);
    spin->setSingleStep(0.5);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" %"));
    spin->setValue(value);
    spin->setToolTip(tip);
    return spin;
}

// The grey levels a white-balance fit can use: neutral classes and RGB fields with equal channels.
void addGreyLevels(const CardDef& card, std::set<long>& levels)
{
    // The first three kFieldColors entries count with their pct, while the entry at index 9 counts
    // only with equal channels, converted to percent: an RGB of 128 gives lround(50.2) = 50. The
    // set stores each level once.
    for (const CardField& f : card.fields) {
        if (kFieldColors.indexOf(f.color) >= 0 && kFieldColors.indexOf(f.color) < 3)
            levels.insert(f.pct);
        else if (f.color == kFieldColors[9] && f.rgb.red() == f.rgb.green() && f.rgb.green() == f.rgb.blue())
            levels.insert(std::lround(f.rgb.red() * 100.0 / 255));
    }
}

} // namespace

// Clears every pointer into the page's widgets; updLevels, updateGo and quadChanged test these
// pointers and skip the widgets while they are null.
void Menu::forgetAutoWidgets()
{
    goButton = nullptr;
    cornerLabels = {};
    cornerBadges = {};
    liftSpin = gainSpin = nullptr;
    liftBar = gainBar = nullptr;
    liftBadge = gainBadge = nullptr;
    warnLabel = nullptr;
}

void Menu::buildAuto(QVBoxLayout* content, double u)
{
    auto* page = new QVBoxLayout;
    page->setSpacing(int(9 * u));
    content->addLayout(page);
    addCardSetRow(page, u);
    page->addWidget(sep(u));
    addLevelGrid(page, u);
    page->addWidget(sep(u));
    addCardRows(page, u);
    page->addWidget(sep(u));
    addChoiceRows(page, u);
    goButton = new QPushButton(QStringLiteral("Auto-LUT"));
    goButton->setObjectName("go");
    goButton->setToolTip(orvik::L("Only possible once all cards of the set are marked"));
    page->addWidget(goButton);
    // Runs once the button exists, so its enabled state matches the stored corner counts.
    updateGo();
    connect(goButton, &QPushButton::clicked, this, [this] {
        if (onAutoLut)
            onAutoLut();
    });
}

// The chosen set follows its uid when the list was reordered; a deleted set clears the page.
void Menu::bringBackCardSet()
{
    const int count = int(g_cardSets.size());
    // A choice without a uid first takes the uid of the set at its index, so that lookup by uid
    // below can follow it.
    if (cardSetUid == 0 && cardSetChoice >= 1 && cardSetChoice <= count)
        cardSetUid = g_cardSets[cardSetChoice - 1].uid;
    for (int i = 0; i < count; ++i)
        if (cardSetUid != 0 && g_cardSets[i].uid == cardSetUid) {
            cardSetChoice = i + 1;
            return;
        }
    // When no set has that uid, the choice and uid go to 0 and measuring is reset, but only if
    // something was chosen before.
    if (cardSetChoice != 0) {
        cardSetChoice = 0;
        cardSetUid = 0;
        resetMeasuring();
    }
}

void Menu::addCardSetRow(QVBoxLayout* page, double u)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(int(8 * u));
    row->addWidget(new QLabel(orvik::L("Colour card set:")));
    auto* sets = new QComboBox;
    // Index 0 is the "-" entry, so the combo index equals cardSetChoice.
    sets->addItem(QStringLiteral("-"));
    for (const CardSet& s : g_cardSets)
        sets->addItem(s.name);
    row->addWidget(sets);
    const int side = int(26 * u);
    auto* list = new orvik::IconButton(orvik::Icon::Gear, orvik::IconButton::Style::Plain);
    list->side = side;
    list->setFixedSize(side, side);
    list->setToolTip(orvik::L("Colour card list: create, edit, delete card sets"));
    row->addWidget(list);
    row->addSpacing(side);
    row->addStretch();
    // This must run before the badge and setCurrentIndex use cardSetChoice; the index handler is
    // connected only after setCurrentIndex, so building the page does not fire it.
    bringBackCardSet();
    row->addWidget(badge(u, cardSetChoice > 0));
    page->addLayout(row);
    sets->setCurrentIndex(cardSetChoice);

    connect(list, &QAbstractButton::clicked, this, [this] {
        if (onCardSets)
            onCardSets();
    });
    connect(sets, &QComboBox::currentIndexChanged, this, [this](int i) {
        resetMeasuring();
        cardSetChoice = i;
        cardSetUid = i >= 1 && i <= int(g_cardSets.size()) ? g_cardSets[i - 1].uid : 0;
        // Rebuild and onPageChanged run from the event loop after this handler returns, not inside
        // the combo box's own signal.
        QTimer::singleShot(0, this, [this] {
            rebuild();
            if (onPageChanged)
                onPageChanged();
        });
    });
}

void Menu::addLevelGrid(QVBoxLayout* page, double u)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(int(8 * u));
    grid->setVerticalSpacing(int(6 * u));
    // The spin ranges, -50 to 50 and 50 to 200, match the clamps in updatePictureLevels.
    liftSpin = levelSpin(-50, 50, lift,
                         orvik::L("Lift = output at input 0 % (black point); set automatically after marking, can be "
                                  "overwritten"));
    gainSpin = levelSpin(50, 200, gain,
                         orvik::L("Gain = output at input 100 % (white point); set automatically after marking, can "
                                  "be overwritten"));
    liftBar = new LevelBar(u);
    gainBar = new LevelBar(u);
    liftBadge = badge(u, false);
    gainBadge = badge(u, false);
    grid->addWidget(new QLabel(QStringLiteral("Lift")), 0, 0);
    grid->addWidget(liftSpin, 0, 1);
    grid->addWidget(liftBar, 0, 2);
    grid->addWidget(liftBadge, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Gain")), 1, 0);
    grid->addWidget(gainSpin, 1, 1);
    grid->addWidget(gainBar, 1, 2);
    grid->addWidget(gainBadge, 1, 3);
    warnLabel = new QLabel;
    warnLabel->setObjectName("warn");
    warnLabel->setWordWrap(true);
    // The fixed width lets updLevels size the label with heightForWidth.
    warnLabel->setFixedWidth(int(330 * u));
    warnLabel->hide();
    grid->addWidget(warnLabel, 2, 0, 1, 4);
    page->addLayout(grid);
    updLevels();
    // Connected only now: building the page is no edit.
    for (const auto& [spin, level] : {std::pair{liftSpin, &Menu::lift}, std::pair{gainSpin, &Menu::gain}})
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, level = level](double v) {
            // Any edit marks the levels as hand-set, which stops updatePictureLevels from
            // proposing new values.
            levelsByHand = true;
            this->*level = v;
            updLevels();
            if (onLevelsEdited)
                onLevelsEdited();
        });
}

void Menu::addCardRows(QVBoxLayout* page, double u)
{
    // Without a set, one disabled placeholder button is shown; with a set, at most two cards get
    // rows, one for each corner slot.
    const bool chosen = cardSetChoice >= 1 && cardSetChoice <= int(g_cardSets.size());
    const int cards = chosen ? std::min(int(g_cardSets[cardSetChoice - 1].cards.size()), 2) : 1;
    QList<QPushButton*> buttons;
    for (int c = 0; c < cards; ++c) {
        auto* row = new QHBoxLayout;
        row->setSpacing(int(8 * u));
        auto* button = new QPushButton(chosen ? g_cardSets[cardSetChoice - 1].cards[c].name : orvik::L("Card"));
        button->setCheckable(true);
        button->setChecked(currentCard == c);
        button->setEnabled(chosen);
        button->setToolTip(orvik::L("Click: mark the 4 corners of this card in the picture"));
        row->addWidget(button, 1);
        const int corners = cornerCount[c];
        cornerLabels[c] = new QLabel(corners < 4 ? orvik::L("%1/4 corners").arg(corners) : QString());
        cornerLabels[c]->setObjectName("file");
        row->addWidget(cornerLabels[c]);
        cornerBadges[c] = badge(u, corners >= 4);
        cornerBadges[c]->setVisible(corners >= 4);
        row->addWidget(cornerBadges[c]);
        page->addLayout(row);
        buttons << button;
    }
    for (int c = 0; c < buttons.size(); ++c)
        connect(buttons[c], &QPushButton::clicked, this, [this, buttons, c](bool on) {
            currentCard = on ? c : -1;
            for (int other = 0; other < buttons.size(); ++other)
                if (other != c)
                    buttons[other]->setChecked(false);
            if (onCardButton)
                onCardButton(cardSetChoice > 0, currentCard);
        });
}

void Menu::addChoiceRows(QVBoxLayout* page, double u)
{
    auto* correctionBox = new QComboBox;
    correctionBox->addItem(orvik::L("White balance + greyscale only"));
    correctionBox->addItem(orvik::L("Full (colours from the card)"));
    // Only a stored value of 1 shows "Full", and anything else shows grey only.
    correctionBox->setCurrentIndex(correction == 1 ? 1 : 0);
    correctionBox->setToolTip(
        orvik::L("White balance + greyscale only: colour cast and brightness curve are corrected, the colours stay as "
                 "the camera shows them (colour fields are only measured).\nFull: the colours are also aligned to the "
                 "card - may shift skin tones and colours that the card does not contain."));
    choiceRow(page, u, orvik::L("Correction:"), correctionBox);

    auto* brightnessBox = new QComboBox;
    brightnessBox->addItem(orvik::L("From the picture (card to reality)"));
    brightnessBox->addItem(orvik::L("From the card (previous method)"));
    brightnessBox->setCurrentIndex(brightnessMode == 1 ? 1 : 0);
    brightnessBox->setToolTip(orvik::L(
        "From the picture: if something in the picture is brighter than the white of the card, the brightest parts of "
        "the picture (without the brightest 1 %) count as white and all card targets become smaller in the same ratio "
        "- the card is adapted to reality. Linked: the same factor for both cameras.\nFrom the card: white and black "
        "of the card reach their target values (previous method)."));
    choiceRow(page, u, orvik::L("Brightness:"), brightnessBox);

    auto* targetBox = new QComboBox;
    // Item data holds the row index, or -1 for "Card"; findData returns -1 when refRow is not
    // listed, and std::max maps that to index 0.
    targetBox->addItem(orvik::L("Card"), -1);
    for (int r = 0; r < std::min(rowCount, kRows); ++r)
        if (refUsable(r))
            targetBox->addItem(orvik::L("match to %1").arg(rows[r].name), r);
    // A stored reference that is no longer usable is reset before the combo box is set.
    if (!refUsable(refRow))
        refRow = -1;
    targetBox->setCurrentIndex(std::max(0, targetBox->findData(refRow)));
    targetBox->setToolTip(orvik::L(
        "Card: colours and greyscale from the target values of the card.\nMatch to ...: as the other camera shows the "
        "same card with its LUT - both pictures must show the card in the same place in the same light (capture "
        "linked). A camera is offered as soon as its card has been measured in an Auto-LUT calculation on its current "
        "picture."));
    // The box is disabled when "Card" is the only entry.
    targetBox->setEnabled(targetBox->count() > 1);
    choiceRow(page, u, orvik::L("Target:"), targetBox);

    connect(correctionBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The correction decides the Go rule, all cards versus two grey levels, so only this box
        // calls updateGo.
        correction = i == 1 ? 1 : 0;
        updateGo();
        if (onAutoOptions)
            onAutoOptions();
    });
    connect(brightnessBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        brightnessMode = i == 1 ? 1 : 0;
        if (onAutoOptions)
            onAutoOptions();
    });
    connect(targetBox, &QComboBox::currentIndexChanged, this, [this, targetBox](int i) {
        refRow = targetBox->itemData(i).toInt();
        if (onAutoOptions)
            onAutoOptions();
    });
}

void Menu::updLevels()
{
    // All five widgets exist only while the page is built.
    if (!liftBar || !gainBar || !liftBadge || !gainBadge || !warnLabel)
        return;
    if (!levels.ok) {
        liftBar->value = 0, liftBar->mark = 5, liftBar->alarm = false;
        gainBar->value = 0, gainBar->mark = 97, gainBar->alarm = false;
        liftBadge->checked = gainBadge->checked = false;
        for (QWidget* w : {static_cast<QWidget*>(liftBar), static_cast<QWidget*>(gainBar),
                           static_cast<QWidget*>(liftBadge), static_cast<QWidget*>(gainBadge)})
            w->update();
        // refitLater is needed only when a visible warning disappears, because the page's height
        // changes.
        const bool wasVisible = !warnLabel->isHidden();
        warnLabel->clear();
        warnLabel->hide();
        if (wasVisible)
            refitLater();
        return;
    }
    // Output is g + s·input, so lift is the output at input 0 and gain the output at input 100;
    // for example, lift 2, gain 95 and card black 0.05 give g = 0.02, s = 0.93 and outBlack = 6.65
    // %.
    const double g = lift / 100;
    const double s = gain / 100 - g;
    const double outBlack = 100 * (levels.cardBlack * s + g);
    const double outWhite = 100 * (levels.cardWhite * s + g);
    const double markBlack = 100 * levels.targetBlack;
    const double markWhite = 100 * levels.targetWhite;
    liftBar->value = outBlack, liftBar->mark = markBlack, liftBar->alarm = outBlack < kBlackClip;
    gainBar->value = outWhite, gainBar->mark = markWhite;
    // A clipped white in the measurement raises the alarm whatever the gain.
    gainBar->alarm = outWhite > kWhiteClip || levels.whiteClipped;
    // A badge is checked only when its output is unclipped and within 1 point of its target.
    liftBadge->checked = outBlack >= kBlackClip && std::abs(outBlack - markBlack) <= 1;
    gainBadge->checked = outWhite <= kWhiteClip && !levels.whiteClipped && std::abs(outWhite - markWhite) <= 1;
    for (QWidget* w : {static_cast<QWidget*>(liftBar), static_cast<QWidget*>(gainBar), static_cast<QWidget*>(liftBadge),
                       static_cast<QWidget*>(gainBadge)})
        w->update();

    const QString text = levelWarnings(outBlack, outWhite).join(QLatin1Char('\n'));
    const bool show = !text.isEmpty();
    // When the text and visibility are unchanged, the function returns before refitLater, so no
    // layout pass is queued.
    if (warnLabel->text() == text && !warnLabel->isHidden() == show)
        return;
    warnLabel->setText(text);
    warnLabel->ensurePolished(); // the height below needs the style sheet's font
    // Both height limits are reset before setFixedHeight pins them to heightForWidth at the
    // label's fixed width, or to 0 when hidden.
    warnLabel->setMinimumHeight(0);
    warnLabel->setMaximumHeight(QWIDGETSIZE_MAX);
    warnLabel->setFixedHeight(show ? warnLabel->heightForWidth(warnLabel->maximumWidth()) : 0);
    warnLabel->setVisible(show);
    refitLater();
}

QStringList Menu::levelWarnings(double outBlack, double outWhite) const
{
    const tintrel::LevelResult& l = levels;
    QStringList lines;
    // Only one exposure message appears: overexposure wins, then a card darker than the picture,
    // then a dark card white.
    if (l.whiteClipped) {
        lines << orvik::L("Overexposed: white is at the limit (100 %) - discard the picture and retake it darker.");
    } else if (l.pictureWhite > 0 && l.whiteRatio < 0.98) {
        lines << orvik::L("Card darker than the picture (white %1 %, picture up to %2 %) - brightness calculated from "
                          "the picture.")
                     .arg(orvik::fmtNum(l.cardWhite * 100, 1), orvik::fmtNum(l.pictureWhite * 100, 1));
        if (l.pictureWhite < 0.8)
            lines << orvik::L("Underexposed: the brightest parts of the picture only reach %1 % (at least about 80 %).")
                         .arg(orvik::fmtNum(l.pictureWhite * 100, 1));
    } else if (l.cardWhite < 0.8) {
        lines << orvik::L("Underexposed: white only %1 % (at least about 80 %).")
                     .arg(orvik::fmtNum(l.cardWhite * 100, 1));
    }
    // The partner is named only when the shared factor is under 98 % of this picture's own
    // whiteRatio.
    if (l.pictureWhite > 0 && sharePartner >= 0 && sharePartner < kRows && l.factor < 0.98 * l.whiteRatio)
        lines << orvik::L("Brightness shared with the linked camera %1 (factor %2 %).")
                     .arg(rows[sharePartner].name, orvik::fmtNum(l.factor * 100, 0));
    if (l.blackCast)
        lines << orvik::L("The grey steps of the card become more coloured towards dark (R %1 G %2 B %3 %) - probably "
                          "something coloured is reflected on the card (screen, desktop background, coloured wall).")
                     .arg(orvik::fmtNum(l.cast[0] * 100, 0), orvik::fmtNum(l.cast[1] * 100, 0),
                          orvik::fmtNum(l.cast[2] * 100, 0));
    const QString tooBright =
        orvik::L("Black too bright: %1 % (at most about 20 %).").arg(orvik::fmtNum(l.cardBlack * 100, 1));
    // For example, a card black of 0.25 with a picture black of 0.05 differs by 0.20, which is
    // more than 0.08, so the reflection hint appears instead of "too bright".
    if (pictureBlack >= 0 && l.cardBlack > 0.1) {
        if (l.cardBlack - pictureBlack > 0.08)
            lines << orvik::L("Black of the card %1 %, in the rest of the picture down to %2 % - probably reflection "
                              "or stray light on the card. Tilt the card down a little.")
                         .arg(orvik::fmtNum(l.cardBlack * 100, 1), orvik::fmtNum(pictureBlack * 100, 1));
        else if (l.cardBlack > 0.2)
            lines << tooBright;
    } else if (pictureBlack < 0 && l.cardBlack > 0.2) {
        lines << tooBright;
    }
    // These use the same thresholds as the bar alarms in updLevels.
    if (outWhite > kWhiteClip)
        lines << orvik::L("White clipped - reduce gain.");
    if (outBlack < kBlackClip)
        lines << orvik::L("Black clipped - increase lift.");
    return lines;
}

void Menu::refitLater()
{
    // Each call queues one finishBuild, which runs only while a row is in Auto-LUT mode and the
    // menu still has a layout.
    QTimer::singleShot(0, this, [this] {
        if (autoRow >= 0 && layout())
            finishBuild();
    });
}

void Menu::updateGo()
{
    if (!goButton)
        return;
    const bool full = correction == 1;
    goButton->setToolTip(full ? orvik::L("Only possible once all cards of the set are marked")
                              : orvik::L("Only possible once a card with at least two grey levels is marked (if the "
                                         "grey card is marked, the colour card is only measured)"));
    // Without a valid set the button stays disabled whatever is marked.
    if (cardSetChoice < 1 || cardSetChoice > int(g_cardSets.size())) {
        goButton->setEnabled(false);
        return;
    }
    const CardSet& set = g_cardSets[cardSetChoice - 1];
    // Only the first two cards have corner slots.
    const int n = std::min(int(set.cards.size()), 2);
    if (full) {
        bool all = true;
        for (int i = 0; i < n; ++i)
            all = all && cornerCount[i] >= 4;
        goButton->setEnabled(all);
        return;
    }
    // Grey-only mode collects the distinct grey levels of the cards that cardUsedInMode accepts;
    // two different levels are needed, such as white and black, and repeats of one level count
    // once.
    const bool marked[2] = {cornerCount[0] >= 4, cornerCount[1] >= 4};
    std::set<long> greys;
    for (int i = 0; i < n; ++i)
        if (cardUsedInMode(set, i, correction, marked))
            addGreyLevels(set.cards[i], greys);
    goButton->setEnabled(greys.size() > 1);
}

// A row whose last run measured the chosen set on the picture it still shows. The set is compared by its uid, and
// each stored card must still have as many fields, so that a reordered or edited list never lends colours to the
// wrong fields.
bool Menu::refUsable(int row) const
{
    // A row out of range, or the auto row itself, can never serve as a reference.
    if (row < 0 || row >= std::min(rowCount, kRows) || row == autoRow)
        return false;
    const Row& r = rows[row];
    // An empty autoKey means the row has no run, and a changed image key means its picture changed
    // since that run.
    if (cardSetUid == 0 || r.autoCardSet != cardSetUid || r.autoKey.isEmpty() || r.autoKey != rowImageKey(r))
        return false;
    if (cardSetChoice < 1 || cardSetChoice > int(g_cardSets.size()))
        return false;
    const std::vector<CardDef>& cards = g_cardSets[cardSetChoice - 1].cards;
    bool any = false;
    // Every card the row measured must still exist with the same field count, and at least one
    // measured card is required.
    for (int c = 0; c < 2; ++c) {
        if (!r.autoCardFlags[c])
            continue;
        if (c >= int(cards.size()) || r.autoMeasures[c].fields.size() != cards[c].fields.size())
            return false;
        any = true;
    }
    return any;
}
