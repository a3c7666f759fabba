/*
 * Builds the session's windows and ties every hook of the menu, view, panels, runtime and host
 * channel to its handler; the destructor cuts those ties again. wire runs once, from the
 * constructor, in a fixed order: runtime.wire wraps the language hook, so that hook must be set
 * first. The handlers share the menu's rows with the session's own state. The busy helpers keep a
 * row's fields and its grid widgets in step, testing each widget pointer because the grid may not
 * show the row.
 */
#include "app/Session.h"

#include "app/Menu.h"
#include "app/Messages.h"
#include "app/ProgressBar.h"
#include "app/autolut/ResultPanel.h"
#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardSetFile.h"
#include "app/cardsets/CardSets.h"
#include "app/cardsets/CardSetsWindow.h"
#include "app/live/LiveWindow.h"
#include "app/live/ResLive.h"
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <algorithm>

// Runs as the initializer of focusable, which is declared before every window member, so the
// switch is cleared before any button is constructed.
Session::FocusableButtons::FocusableButtons()
{
    orvik::IconButton::s_noFocus = false;
}

// Declaration order puts view, menu and panel before shell, so shell receives pointers to objects
// that already exist.
Session::Session(orvik::ToolRuntime& runtime)
    : runtime(runtime), menu(std::make_unique<Menu>()), panel(std::make_unique<orvik::SettingsPanel>()),
      shell(&view, menu.get(), panel.get()), resultPanel(std::make_unique<ResultPanel>())
{
    wire();
}

// The runtime outlives the session: afterwards it must reach neither the windows nor the handlers.
Session::~Session()
{
    // liveWindow is a QPointer and is null once the window has gone; a window that still exists is
    // finished before it is deleted.
    if (LiveWindow* window = liveWindow)
        window->finish();
    delete liveWindow.data();
    // The live results end with their frame receivers, in silence: on quitting, Kestrane has had its "bye".
    liveTimer.stop();
    resLive.clear();
    runtime.onContext = {};
    runtime.onHostClosed = {};
    if (runtime.channel) {
        runtime.channel->onMessage = {};
        // What is still open was asked by this session: its answers have no one to go to.
        runtime.channel->pending.clear();
        runtime.channel->applies.clear();
    }
    runtime.shell = nullptr;
    runtime.panel = nullptr;
    runtime.dialogParent = nullptr;
}

void Session::loadCards()
{
    // The seed from the resources is parsed only when loadCardSets returns false and no card set
    // is held.
    if (loadCardSets() || !g_cardSets.empty())
        return;
    QFile seed(QStringLiteral(":/loc/CardSets.seed.json"));
    if (seed.open(QIODevice::ReadOnly))
        parseCardSets(seed.readAll());
}

// In the start-up's order: the picture hooks, the card sets with their windows, the shell, the runtime (which
// wraps the language hook set before it), then the hooks of the rows, the live results and the host.
void Session::wire()
{
    shell.onViewChanged = [this] { refreshView(); };
    menu->onChanged = shell.onViewChanged;
    menu->onPageChanged = [this] { pageChanged(); };
    menu->onLevelsEdited = [this] { levelsEdited(); };
    menu->onAutoOptions = [this] { autoOptionsChanged(); };
    view.onQuadChanged = [this](int quad, int boundCorners) { quadChanged(quad, boundCorners); };
    menu->onCardButton = [this](bool select, int card) { cardButton(select, card); };
    menu->onAutoLut = [this] { runAutoLut(); };
    resultPanel->onBack = [this] { resultBack(); };
    resultPanel->onUse = [this] { useResult(); };

    loadCards();
    cardSetsWindow = std::make_unique<CardSetsWindow>();
    cardEditor = std::make_unique<CardEditor>();
    menu->onCardSets = [this] { toggleCardSets(); };
    cardSetsWindow->onEdit = [this](int index) { editCardSet(index); };
    cardSetsWindow->onChanged = [this] { cardSetsChanged(); };
    cardEditor->onSaved = [this] { cardSetSaved(); };

    shell.wire();
    view.onMinimized = [this](bool minimized) { this->minimized(minimized); };
    panel->onLanguage = [this](int lang) { language(lang); };
    runtime.wire(&shell, panel.get()); // wraps the language hook

    // Both the view's close and the host's closing go through confirmClose, so unsaved rows are
    // asked about on either path.
    view.onClose = [this] { return confirmClose(); };
    runtime.onHostClosed = [this] { return confirmClose(); };
    menu->onSaveLut = [this](int row) { saveLutAs(row); };
    menu->onApplyLut = [this](int row) { applyInHost(row); };
    QObject::connect(&liveTimer, &QTimer::timeout, [this] { liveResultTick(); });
    menu->onResultMode = [this](int row, bool live) { resultMode(row, live); };
    menu->onLink = [this](int row, int partner, bool on) { link(row, partner, on); };
    menu->onTakePicture = [this](int row) { takeLivePicture(row); };
    if (runtime.channel)
        runtime.channel->onMessage = [this](const QJsonObject& message) { hostMessage(message); };
    runtime.onContext = [this](const QJsonObject& context) { applyContext(context); };
}

void Session::cardButton(bool select, int card)
{
    // Sets the view's marking mode and current card from the menu's card button, then repaints the
    // view.
    view.marking = select;
    view.current = card;
    view.update();
}

void Session::toggleCardSets()
{
    CardSetsWindow& list = *cardSetsWindow;
    // A second press hides the open list, so the button toggles it.
    if (list.isVisible()) {
        list.hide();
        return;
    }
    const double u = orvik::U(menu->screen());
    list.setScreen(menu->screen());
    list.open(u);
    // Left of the menu, else right of it, never outside the view.
    const int gap = int(10 * u);
    const QRect m = menu->frameGeometry();
    const QRect v = view.geometry();
    // Worked example: with the menu's left edge at 500, a list width of 300 and a gap of 10, x is
    // 190. If that lies left of the view, the list goes right of the menu instead, and x and y are
    // then clamped so the list stays inside the view.
    int x = m.left() - list.width() - gap;
    if (x < v.left())
        x = m.right() + gap;
    x = std::max(std::min(x, v.right() - list.width()), v.left());
    const int y = std::max(std::min(m.top(), v.bottom() - list.height()), v.top());
    list.move(x, y);
    list.show();
    list.raise();
}

void Session::editCardSet(int index)
{
    CardEditor& editor = *cardEditor;
    editor.setScreen(menu->screen());
    editor.scale = orvik::U(menu->screen());
    editor.open(index);
    editor.move(view.geometry().center() - QPoint(editor.width() / 2, editor.height() / 2));
    editor.show();
    editor.raise();
}

// Measures both marked cards and the picture levels again, then refreshes the view once.
void Session::remeasure()
{
    measureMarkedCard(0);
    measureMarkedCard(1);
    updatePictureLevels();
    refreshView();
}

void Session::cardSetsChanged()
{
    menu->rebuild();
    // Measuring is redone only while an Auto-LUT page is open (autoRow ≥ 0); the grid needs only
    // the rebuild.
    if (menu->autoRow >= 0)
        remeasure();
}

void Session::cardSetSaved()
{
    cardSetsWindow->fill(cardSetsWindow->selectedRow);
    menu->rebuild();
    if (menu->autoRow >= 0)
        remeasure();
}

void Session::minimized(bool minimized)
{
    // Minimising hides every tool window; restoring shows and raises only the menu, so the other
    // windows stay hidden until they are opened again.
    if (minimized) {
        menu->hide();
        panel->hide();
        resultPanel->hide();
        cardSetsWindow->hide();
        cardEditor->hide();
        return;
    }
    menu->show();
    menu->raise();
}

void Session::language(int lang)
{
    orvik::setLanguage(lang);
    menu->rebuild();
    // Only a visible editor is rebuilt; a visible card-set list is reopened at its own scale and
    // refilled with the row it had selected.
    if (cardEditor->isVisible())
        cardEditor->rebuild();
    if (cardSetsWindow->isVisible()) {
        const int row = cardSetsWindow->selectedRow;
        cardSetsWindow->open(cardSetsWindow->scale);
        cardSetsWindow->fill(row);
    }
}

bool Session::confirmClose()
{
    return menu->confirmUnsavedRows();
}

void Session::levelsEdited()
{
    // Edited levels make the fitted preview stale, so the preview is dropped before the view
    // refreshes.
    dropFitPreview();
    refreshView();
}

void Session::autoOptionsChanged()
{
    // Changed options also change the picture levels, so the levels are recomputed between
    // dropping the preview and refreshing.
    dropFitPreview();
    updatePictureLevels();
    refreshView();
}

bool Session::hostConnected() const
{
    return runtime.channel && !runtime.channel->closed;
}

void Session::hostLog(const QString& level, const QString& text)
{
    if (runtime.channel)
        runtime.channel->log(level, text);
}

void Session::showLater(const QString& title, const QString& text, bool warning)
{
    // The lambda holds copies of title and text. Because the menu is the timer's context, the box
    // never opens after the menu has been destroyed.
    QTimer::singleShot(0, menu.get(), [this, title, text, warning] { showMessage(menu.get(), title, text, warning); });
}

QList<int> Session::cameraGroup(int row) const
{
    if (row < 0 || row >= Menu::kRows)
        return {};
    QList<int> rows{row};
    // Worked example: row 1, linked, whose partnerRow is 0 and which holds a camera, yields {1,
    // 0}; unlinked, or with a partner without a camera, it yields {1}.
    const int partner = menu->rows[row].linked ? menu->partnerRow(row) : -1;
    if (partner >= 0 && !menu->rows[partner].camId.isEmpty())
        rows << partner;
    return rows;
}

void Session::setBusy(int row, const QString& text, const QString& tip, bool showBar)
{
    // rows is indexed directly, so row must lie within 0..kRows-1.
    Row& r = menu->rows[row];
    r.busy = true;
    r.busyText = text;
    r.busyTip = tip;
    // The row's fields keep the busy state while its widgets are absent; the widgets of the
    // current build, each tested for null, are updated as well.
    r.progress = 0;
    if (r.fileLabel) {
        r.fileLabel->setText(text);
        r.fileLabel->setToolTip(tip);
    }
    if (r.progressBar) {
        r.progressBar->value = 0;
        r.progressBar->setToolTip(tip);
        r.progressBar->setVisible(showBar);
        r.progressBar->update();
    }
    if (r.takeButton)
        r.takeButton->setEnabled(false);
}

void Session::endBusy(int row)
{
    Row& r = menu->rows[row];
    r.busy = false;
    r.progress = 0;
    if (r.progressBar)
        r.progressBar->hide();
    if (r.fileLabel) {
        r.fileLabel->setText(orvik::shortName(r.picturePath));
        r.fileLabel->setToolTip(QDir::toNativeSeparators(r.picturePath));
    }
    if (r.takeButton)
        r.takeButton->setEnabled(menu->integrated && menu->stillsAllowed && !r.camId.isEmpty());
}
