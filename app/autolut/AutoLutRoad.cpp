// The Auto-LUT road of a session: marking and measuring the cards, the picture levels, the run and its result.

#include "app/Menu.h"
#include "app/Messages.h"
#include "app/Session.h"
#include "app/autolut/AutoLog.h"
#include "app/autolut/CardMeasuring.h"
#include "app/autolut/FitRun.h"
#include "app/autolut/PictureLevels.h"
#include "app/autolut/ResultPanel.h"
#include "app/autolut/ResultTexts.h"
#include "app/cardsets/LocSpin.h"
#include "app/view/Preview.h"
#include "engine/AutoLut.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"

#include <QLabel>
#include <QSignalBlocker>

namespace {

// Menu choice 0 is the "-" entry, so choices 1 to size map to g_cardSets[choice - 1], and anything
// else yields null.
const CardSet* chosenSet(const Menu& menu)
{
    const int choice = menu.cardSetChoice;
    return choice >= 1 && choice <= int(g_cardSets.size()) ? &g_cardSets[choice - 1] : nullptr;
}

// This is null whenever autoRow is negative or not below kRows, which is the case when no row is
// in Auto-LUT mode.
const Row* autoRowOf(const Menu& menu)
{
    return menu.autoRow >= 0 && menu.autoRow < Menu::kRows ? &menu.rows[menu.autoRow] : nullptr;
}

} // namespace

void Session::dropFitPreview()
{
    // The early return makes repeated calls cheap when there is neither a ready fit nor a visible
    // panel.
    if (!fitReady && !resultPanel->isVisible())
        return;
    fitReady = false;
    resultPanel->hide();
}

void Session::measureMarkedCard(int card)
{
    // Only two cards are tracked, and cardMeasured, orient and badFields each have exactly the
    // slots 0 and 1.
    if (card < 0 || card > 1)
        return;
    // State is cleared first, so every early return below leaves the card unmeasured, with no
    // stale orientation or bad-field marks drawn.
    cardMeasured[card] = false;
    view.orient[card] = 0;
    view.badFields[card].clear();
    view.update();
    const CardSet* set = chosenSet(*menu);
    const Row* row = autoRowOf(*menu);
    // Measuring needs a chosen set, a row in Auto-LUT mode, a card index that exists in the set
    // and all four corners bound.
    if (!set || !row || card >= int(set->cards.size()) || view.boundCount(card) < 4)
        return;
    // The specs are rebuilt from the current set on each measurement, and quadChanged and
    // updatePictureLevels index them afterwards.
    cardSpecs = cardSpecsOf(*set);
    // The prepared measuring image is preferred, and the row's source picture is used while none
    // exists.
    const QImage& picture = measureImage.isNull() ? row->source : measureImage;
    if (picture.isNull() || row->display.isNull())
        return;
    cardMeasures[card] = measureMarked(picture, row->display.size(), cardSpecs[card], view.boundQuad(card), set->zoom);
    if (!cardMeasures[card].found)
        return;
    cardMeasured[card] = true;
    view.orient[card] = cardMeasures[card].orient;
    // The view receives one byte per field in field order, with 1 for a field that failed.
    QByteArray bad;
    for (const tintrel::FieldMeasure& f : cardMeasures[card].fields)
        bad.append(f.ok ? 0 : 1);
    view.badFields[card] = bad;
    view.update();
}

void Session::quadChanged(int quad, int boundCorners)
{
    dropFitPreview();
    if (quad < 0)
        return;
    // For quads above 1, measureMarkedCard returns at once on its range check, so in practice only
    // the levels are recomputed.
    if (quad > 1) {
        if (boundCorners >= 4)
            measureMarkedCard(quad);
        updatePictureLevels();
        return;
    }
    // The count is kept in the menu because updateGo and a rebuilt page read it from there.
    menu->cornerCount[quad] = boundCorners;
    if (QLabel* label = menu->cornerLabels[quad])
        label->setText(boundCorners < 4 ? orvik::L("%1/4 corners").arg(boundCorners) : QString());
    if (orvik::CheckBadge* badge = menu->cornerBadges[quad]) {
        badge->checked = boundCorners >= 4;
        badge->setVisible(boundCorners >= 4);
        badge->update();
    }
    menu->updateGo();
    // With fewer than four corners the card loses its measurement, and the levels are recomputed
    // without it.
    if (boundCorners < 4) {
        cardMeasured[quad] = false;
        view.orient[quad] = 0;
        view.badFields[quad].clear();
        view.update();
        updatePictureLevels();
        return;
    }
    // Measuring must come before updatePictureLevels, which reads cardMeasured and cardMeasures;
    // the log line below then reads the fresh menu levels and warning text.
    measureMarkedCard(quad);
    updatePictureLevels();
    const Row* row = autoRowOf(*menu);
    if (cardMeasured[quad] && quad < int(cardSpecs.size()) && row && runtime.channel)
        runtime.channel->log(QStringLiteral("info"),
                             markLogLine(row->camId, quad, cardSpecs[quad], cardMeasures[quad], menu->levels,
                                         menu->warnLabel ? menu->warnLabel->text() : QString()));
}

void Session::pageChanged()
{
    // Every measurement belongs to the old page, so both cards are reset and any fit result is
    // dropped.
    view.resetSelection();
    for (int c = 0; c < 2; ++c) {
        cardMeasured[c] = false;
        view.orient[c] = 0;
        view.badFields[c].clear();
    }
    view.update();
    fitReady = false;
    resultPanel->hide();
    const Row* row = autoRowOf(*menu);
    if (!row) {
        measureImage = QImage();
        measureKey.clear();
    } else {
        const QString key = measuringKey(row->picturePath, row->rotated, row->source);
        // The measuring picture is reloaded only when its key, built from path, rotation and
        // source, changes, so returning to the same picture reuses it.
        if (key != measureKey) {
            measureKey = key;
            measureImage = measuringPicture(row->picturePath, row->rotated, row->source);
        }
    }
    refreshView();
}

void Session::updatePictureLevels()
{
    Menu& m = *menu;
    const LevelCards cards = levelCards(chosenSet(m), m.correction, cardMeasured, cardSpecs, cardMeasures);
    // A value of -1 means "not known" for both fields, and they stay that way when no row is in
    // Auto-LUT mode.
    m.pictureBlack = -1;
    m.sharePartner = -1;
    double white = -1;
    double factor = 1;
    if (const Row* row = autoRowOf(m)) {
        const QImage& picture = measureImage.isNull() ? row->source : measureImage;
        // Picture brightness applies only in brightness mode 0 and only without a usable reference
        // row.
        const bool fromPicture = m.brightnessMode == 0 && !m.refUsable(m.refRow);
        QList<QList<QPointF>> quads;
        for (int q = 0; q < 2; ++q)
            if (view.boundCount(q) >= 4)
                quads << view.boundQuad(q);
        // Only when brightness comes from the picture are the marked card areas excluded from the
        // picture's light measurement.
        const std::vector<tintrel::SkipRect> skip =
            fromPicture ? cardSkipRects(quads, row->display.size(), picture.size()) : std::vector<tintrel::SkipRect>();
        const PictureLight light = pictureLight(picture, fromPicture, skip);
        m.pictureBlack = light.black;
        white = light.white;
        // A linked camera that was fitted on the picture it still shows lends its brightness, so that both
        // cameras end up equally bright.
        const int p = white > 0 && m.autoRow < m.rowCount && row->linked ? m.partnerRow(m.autoRow) : -1;
        // The partner's factor is borrowed only while its levelKey equals its current image key;
        // runAutoLut leaves levelKey empty for a run that did not use picture brightness.
        if (p >= 0 && m.rows[p].linked && !m.rows[p].levelKey.isEmpty() &&
            m.rows[p].levelKey == rowImageKey(m.rows[p])) {
            factor = m.rows[p].brightFactor;
            m.sharePartner = p;
        }
    }
    // Without a partner the factor stays 1, and a white of -1 tells measureLevels that no picture
    // white is known.
    m.levels = tintrel::measureLevels(cards.cards, cards.measures, white, factor);
    // Proposed values replace lift and gain only until the user edits a spin; the spins' handler
    // sets levelsByHand.
    if (m.levels.ok && !m.levelsByHand) {
        // These clamps match the spin ranges that addLevelGrid sets.
        m.lift = proposedLevel(m.levels.lift, -50, 50);
        m.gain = proposedLevel(m.levels.gain, 50, 200);
        if (m.liftSpin) {
            // The signals are blocked so that this programmatic set is not taken as a hand edit.
            const QSignalBlocker quiet(m.liftSpin);
            m.liftSpin->setValue(m.lift);
        }
        if (m.gainSpin) {
            const QSignalBlocker quiet(m.gainSpin);
            m.gainSpin->setValue(m.gain);
        }
    }
    m.updLevels();
    if (m.onLevelsEdited)
        m.onLevelsEdited();
}

void Session::runAutoLut()
{
    Menu& m = *menu;
    const CardSet* set = chosenSet(m);
    if (!set || m.autoRow < 0 || m.autoRow >= Menu::kRows)
        return;
    Row& row = m.rows[m.autoRow];
    const std::vector<int> used = usedCards(cardMeasured, cardSpecs.size());
    // A reference is used only while refUsable still holds; otherwise the card's own targets
    // apply.
    const int ref = m.refUsable(m.refRow) ? m.refRow : -1;
    tintrel::FitInput in =
        fitInputOf(*set, cardSpecs, used, cardMeasures, cardMeasured, m.correction, m.lift, m.gain, m.levels.factor);
    // The reference colours come from that row's stored measurements and card flags, together with
    // rowLut of that row.
    if (ref >= 0)
        addReferenceColours(in, used, cardSpecs, rowLut(m.rows[ref]), m.rows[ref].autoMeasures,
                            m.rows[ref].autoCardFlags);
    const tintrel::FitResult fit = tintrel::fitAutoLut(in);
    if (!fit.ok) {
        showMessage(menu.get(), QStringLiteral("Auto-LUT"),
                    fit.reason == "neutral"
                        ? orvik::L("Too few grey fields measured: at least two different grey levels (e.g. white and "
                                   "black) are needed.")
                        : orvik::L("No measurements available. Please mark the cards in the picture."),
                    true);
        return;
    }

    // What this run was made from, so that another row can match it or share its brightness.
    const bool fromPicture = m.levels.pictureWhite > 0;
    // autoKey and autoCardSet are the values refUsable later compares to offer this row as a match
    // target.
    row.autoKey = rowImageKey(row);
    row.autoCardSet = m.cardSetUid;
    row.autoMeasures = cardMeasures;
    row.autoCardFlags = cardMeasured;
    // When the run did not use picture brightness, the partner-sharing values become an empty key
    // and factors of 1, so no linked row borrows them.
    row.levelKey = fromPicture ? row.autoKey : QString();
    row.brightFactor = fromPicture ? m.levels.whiteRatio : 1;
    row.shareFactor = fromPicture ? m.levels.factor : 1;
    fitLut = fit.lut;
    ++fitGeneration;
    fitReady = true;

    RunFacts facts;
    facts.set = set;
    facts.specs = &cardSpecs;
    facts.usedCards = used;
    for (const int c : used)
        facts.orients.push_back(cardMeasures[c].orient);
    // With a reference match the card targets are not scaled, so a factor of 1 is reported.
    facts.factor = ref >= 0 ? 1 : m.levels.factor;
    facts.matched = ref >= 0;
    if (ref >= 0) {
        facts.reference = m.rows[ref].name;
        facts.referenceId = m.rows[ref].camId;
    }
    // Correction 1 is the "Full" choice, and any other value means grey only.
    facts.fullColour = m.correction == 1;
    facts.lift = m.lift;
    facts.gain = m.gain;
    facts.levels = m.levels;
    if (m.sharePartner >= 0 && m.sharePartner < Menu::kRows) {
        const Row& partner = m.rows[m.sharePartner];
        facts.partner = partner.name;
        facts.partnerId = partner.camId;
        facts.partnerShareFactor = partner.shareFactor;
    }
    const ResultTable table = resultTable(fit, facts);
    const QStringList lines = summaryLines(fit, table, facts);
    if (runtime.channel)
        runtime.channel->log(QStringLiteral("info"), fitLogLine(fit, table.overall, facts));

    view.zoomed = false;
    view.update();
    refreshView();

    ResultPanel& panel = *resultPanel;
    panel.setScreen(m.screen());
    panel.build(orvik::U(m.screen()), table.rows, table.overall, table.headline, lines);
    const QRect frame = view.frameGeometry();
    // This centres the panel on the view's frame.
    panel.move(frame.x() + frame.width() / 2 - panel.width() / 2, frame.y() + frame.height() / 2 - panel.height() / 2);
    panel.show();
    panel.raise();
}

void Session::useResult()
{
    Menu& m = *menu;
    if (m.autoRow < 0 || m.autoRow >= Menu::kRows || !fitLut.usable()) {
        // Nothing to take over: the row keeps the LUT it had before the page opened.
        fitReady = false;
        m.exitAuto(true);
        return;
    }
    Row& row = m.rows[m.autoRow];
    // The fit replaces the row's LUT, the generation counter is bumped, and the LUT path is
    // cleared, so the row no longer names a LUT file.
    row.lut = fitLut;
    ++row.lutGeneration;
    row.lutPath.clear();
    row.changed = true;
    if (runtime.channel)
        runtime.channel->log(QStringLiteral("info"), QStringLiteral("Tintrel: Auto-LUT used for %1").arg(row.name));
    fitReady = false;
    row.autoLut = true;
    m.exitAuto(false);
}

void Session::resultBack()
{
    // Only the ready flag drops here, and fitLut stays; useResult checks fitLut.usable(), not
    // fitReady.
    fitReady = false;
    refreshView();
}
