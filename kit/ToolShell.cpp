/*
 * Turns the menu's and the panel's hooks into window placement and size-level changes. wire()
 * installs those hooks. placeOnScreen() shows the view full screen with the menu near its
 * top-right corner, placeSettings() puts the panel beside the menu inside the view, and setLevel()
 * rebuilds both and then calls the shell's own hooks. The global g_level is shared state that all
 * of them read through U().
 */
#include "kit/ToolShell.h"

#include "kit/FullView.h"
#include "kit/MenuWindow.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace orvik {

namespace {

// Moves a top-level window to another screen. The screen is given along with the position: a window that was
// shown once and is moved while hidden would otherwise report its old screen until it is shown again, and its
// screen unit would come from the wrong monitor.
void moveToScreen(QWidget& window, QScreen* screen, QPoint position)
{
    window.setScreen(screen);
    window.move(position);
}

} // namespace

ToolShell::ToolShell(FullView* view, MenuWindow* menu, SettingsPanel* panel) : view(view), menu(menu), panel(panel) {}

void ToolShell::wire()
{
    menu->onSeparators = [this](bool on) {
        view->separators = on;
        view->update();
    };
    menu->onMinimize = [this] {
        panel->hide();
        view->showMinimized();
    };
    menu->onSettings = [this] {
        // A second press of the settings button closes the panel. Opening it first pushes the
        // current monitor and level in through the setters, which do not fire the panel's hooks.
        if (panel->isVisible()) {
            panel->hide();
            return;
        }
        panel->setMonitor(monitor);
        panel->setLevel(g_level);
        placeSettings();
        panel->show();
        panel->raise();
    };
    // The wheel's step arrives inside the menu's event handler, and a level change rebuilds the menu.
    menu->onWheel = [this](int step) { QTimer::singleShot(0, menu, [this, step] { setLevel(g_level + step); }); };
    panel->onMonitor = [this](int i) {
        placeOnScreen(i);
        if (onViewChanged)
            onViewChanged();
        placeSettings();
        panel->raise();
        if (onSettingsChanged)
            onSettingsChanged();
    };
    panel->onLevel = [this](int level) { setLevel(level); };
}

void ToolShell::placeOnScreen(int i)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    // An index for a monitor that has since gone away falls back to monitor 0, and `monitor`
    // records the index actually used.
    if (i < 0 || i >= screens.size())
        i = 0;
    monitor = i;
    QScreen* screen = screens[i];
    const QRect g = screen->geometry();

    view->setScreen(screen);
    view->setGeometry(g);
    view->showFullScreen();

    moveToScreen(*menu, screen, g.topLeft());
    // The menu is rebuilt after the screen change so its width follows the new unit before placeAt
    // uses it. On a 1080-pixel screen at Medium, u is 0.75 and the menu sits int(30) = 30 pixels
    // in from the right and top edges.
    menu->rebuild();
    const double u = U(screen);
    menu->placeAt(QPoint(g.right() - menu->width() - int(40 * u), g.top() + int(40 * u)));
    menu->show();
    menu->raise();

    // The panel is restyled even while hidden, so it already has the new screen's size when it is
    // next opened.
    panel->restyle(u);
}

void ToolShell::placeSettings()
{
    QScreen* screen = menu->screen();
    const double u = U(screen);
    panel->restyle(u);
    const QRect v = view->geometry();
    const QRect m = menu->frameGeometry();
    // The panel first tries the menu's left with a 10-unit gap. If that leaves the view it goes to
    // the menu's right, and it is then clamped into the view. Example: view 0..1919, menu left
    // 1500, panel width 300, u 1 gives x = 1190.
    int x = m.left() - panel->width() - int(10 * u);
    if (x < v.left())
        x = m.right() + int(10 * u);
    if (x >= v.right() - panel->width())
        x = v.right() - panel->width();
    x = std::max(x, v.left());
    // The panel's bottom lines up with the menu's bottom, or with the view's bottom if that is
    // higher, but its top never rises above the view.
    const int y = std::max(std::min(v.bottom(), m.bottom()) - panel->height(), v.top());
    moveToScreen(*panel, screen, QPoint(x, y));
}

void ToolShell::setLevel(int level)
{
    // Out-of-range levels are clamped, and an unchanged level returns at once. Wheel steps past
    // either end therefore cause no rebuild and no hook calls.
    level = std::clamp(level, 0, 2);
    if (level == g_level)
        return;
    g_level = level;
    menu->rebuild();
    panel->setLevel(level);
    // A visible panel changes size with the level and so is placed again; a hidden one is only
    // restyled.
    if (panel->isVisible())
        placeSettings();
    else
        panel->restyle(U(menu->screen()));
    if (onViewChanged)
        onViewChanged();
    if (onSettingsChanged)
        onSettingsChanged();
}

void ToolShell::dodge()
{
    const QList<QRect> pictures = view->imageRects();
    const QRect m = menu->frameGeometry();
    // A place is free when it meets none of the picture rectangles.
    const auto free = [&pictures](const QRect& r) {
        return std::none_of(pictures.begin(), pictures.end(), [&r](const QRect& p) { return p.intersects(r); });
    };
    if (free(m))
        return;

    const QRect v = view->geometry();
    // Candidates lie on a grid from the view's top-left corner, with a step of 20 units but never
    // under 8 pixels, and each must fit inside the view.
    const int step = std::max(int(20 * U(view->screen())), 8);
    const QPoint centre = m.center();
    QRect best;
    qint64 bestDistance = -1;
    for (int y = v.top(); y + m.height() <= v.bottom(); y += step)
        for (int x = v.left(); x + m.width() <= v.right(); x += step) {
            const QRect candidate(QPoint(x, y), m.size());
            if (!free(candidate))
                continue;
            const QPoint d = candidate.center() - centre;
            // The squared distance between centres is computed in 64 bits. The first free
            // candidate with the smallest distance wins ties.
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = candidate;
            }
        }
    // With no free grid place, the menu stays where it is.
    if (bestDistance >= 0)
        menu->placeAt(best.topLeft());
}

} // namespace orvik
