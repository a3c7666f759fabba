/*
 * A frameless, translucent, always-on-top tool window painted as a rounded panel with a title. Its
 * chrome buttons straddle the panel's top and bottom edges. `buildChrome` makes the layout and
 * buttons, and `addBack` optionally adds a back button. `finishBuild` fixes the size to the
 * content, places the chrome and raises it above the content. The window remembers the screen
 * corner it is anchored to, so resizes and rebuilds keep that corner still; dragging the grip ends
 * the anchoring. `TransportMenu` adds a playback row whose position stays within [0, duration],
 * advanced by a 15 ms clock. `TransportKeys` maps arrow keys and Space onto it application-wide.
 */
#include "kit/MenuWindow.h"

#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "kit/Style.h"
#include "kit/Widgets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvik {

namespace {

IconButton* chromeButton(QWidget* parent, Icon icon, IconButton::Style style, int width, int height, const QString& tip)
{
    auto* button = new IconButton(icon, style, parent);
    // Setting `side` to the height makes the size hint match the fixed height even when the width
    // differs, as with the 54x16 grip.
    button->side = height;
    button->setFixedSize(width, height);
    button->setToolTip(tip);
    return button;
}

IconButton* chromeButton(QWidget* parent, Icon icon, IconButton::Style style, int side, const QString& tip)
{
    return chromeButton(parent, icon, style, side, side, tip);
}

// The top of a button centred on a horizontal edge at height y.
int centredOn(double y, const QWidget* button)
{
    return int(y) - button->height() / 2;
}

} // namespace

MenuWindow::MenuWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QVBoxLayout* MenuWindow::buildChrome(double x)
{
    auto* layout = new QVBoxLayout(this);
    // The top margin is 46x + 15x and the bottom 15x + 16x, leaving the bands where the chrome
    // straddles the panel's edges free of content.
    layout->setContentsMargins(int(18 * x), int(46 * x + 15 * x), int(18 * x), int(15 * x + 16 * x));
    layout->setSpacing(0);

    closeButton = chromeButton(this, Icon::Close, IconButton::Style::RoundRed, int(26 * x), L("Close"));
    connect(closeButton, &IconButton::clicked, this, [this] { closeRequested(); });

    minimizeButton = chromeButton(this, Icon::Minus, IconButton::Style::LightSquare, int(22 * x), L("Minimize"));
    connect(minimizeButton, &IconButton::clicked, this, [this] {
        if (onMinimize)
            onMinimize();
    });

    // It is checked before the toggled connection exists, so the initial state does not call
    // `onSeparators`.
    separatorButton = chromeButton(this, Icon::Cross, IconButton::Style::ToggleSquare, int(22 * x), L(separatorTip));
    separatorButton->setChecked(separators);
    connect(separatorButton, &IconButton::toggled, this, [this](bool on) {
        separators = on;
        if (onSeparators)
            onSeparators(on);
    });

    gripButton = chromeButton(this, Icon::Grip, IconButton::Style::LightSquare, int(54 * x), int(16 * x), QString());
    gripButton->setCursor(Qt::SizeAllCursor);
    // Presses pass through the grip to the window, where `mousePressEvent` tests `gripRect`.
    gripButton->setAttribute(Qt::WA_TransparentForMouseEvents);

    settingsButton = chromeButton(this, Icon::Gear, IconButton::Style::LightRound, int(26 * x), L("Settings"));
    connect(settingsButton, &IconButton::clicked, this, [this] {
        if (onSettings)
            onSettings();
    });

    // Starts with no back button; `addBack` may add one afterwards.
    backButton = nullptr;
    return layout;
}

void MenuWindow::addBack(double x, std::function<void()> onBack)
{
    backAction = std::move(onBack);
    backButton = chromeButton(this, Icon::Back, IconButton::Style::LightRound, int(26 * x), L("Back to the main menu"));
    connect(backButton, &IconButton::clicked, this, [this] {
        if (backAction)
            backAction();
    });
    // The back button takes the left side of the chrome, so the separator toggle is hidden.
    if (separatorButton)
        separatorButton->hide();
}

QWidget* MenuWindow::sep(double x)
{
    auto* line = new QFrame(this);
    line->setObjectName("sep");
    line->setFixedHeight(std::max(int(x), 1));
    return line;
}

void MenuWindow::finishBuild()
{
    // Clears any earlier fixed size, so `adjustSize` can shrink or grow the window to the new
    // content.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    fixSize(sizeHint());
    placeChrome();
    // Raises the chrome above layout widgets created after it; some buttons may be null.
    for (IconButton* b : {settingsButton, closeButton, minimizeButton, gripButton, separatorButton, backButton})
        if (b)
            b->raise();
}

void MenuWindow::fixSize(QSize size)
{
    // A minimum counts as the window's own only when setMinimumSize changes it; otherwise the layout raises it
    // to its content's minimum on the next request, and the size would no longer look fixed to event().
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(size);
    // Minimum equal to maximum is what `event()` reads as a fixed size to keep in step with the
    // content.
    setMaximumSize(size);
}

QRectF MenuWindow::frameRect() const
{
    const double u = U(screen());
    // Insets 3u at the sides and 15u at top and bottom: at u = 1, a 300x200 window gives
    // (3,15,294,170).
    return QRectF(3 * u, 15 * u, width() - 6 * u, height() - 30 * u);
}

QRect MenuWindow::gripRect() const
{
    return gripButton ? gripButton->geometry() : QRect();
}

void MenuWindow::placeChrome()
{
    const double u = U(screen());
    const double top = 15 * u;
    const double bottom = height() - 15 * u;
    if (gripButton)
        gripButton->move(int((width() - 6 * u) / 2 + 3 * u) - gripButton->width() / 2, centredOn(top, gripButton));
    // Without a close button only the settings button moves, to the bottom edge at its current x,
    // and only when there is no back button.
    if (!closeButton) {
        if (settingsButton && !backButton)
            settingsButton->move(settingsButton->x(), centredOn(bottom, settingsButton));
        return;
    }
    // At u = 1 and width 300, a 26-wide close button sits at x 253 with centre 266. Settings are
    // centred under it on the bottom edge, and leftMid (34) mirrors that centre on the left.
    const int closeX = int(width() - 21 * u - closeButton->width());
    const int closeMid = closeButton->width() / 2;
    closeButton->move(closeX, centredOn(top, closeButton));
    if (minimizeButton)
        minimizeButton->move(closeX - int(8 * u) - minimizeButton->width(), centredOn(top, minimizeButton));
    if (settingsButton)
        settingsButton->move(closeX + closeMid - settingsButton->width() / 2, centredOn(bottom, settingsButton));
    const int leftMid = int(21 * u) + closeMid;
    if (backButton)
        backButton->move(leftMid - backButton->width() / 2, centredOn(top, backButton));
    if (separatorButton)
        separatorButton->move(leftMid - separatorButton->width() / 2, centredOn(bottom, separatorButton));
}

void MenuWindow::anchorFrom(const QRect& g)
{
    // Anchors to the corner nearest the screen centre, using the screen under the window's centre
    // or else the window's own. A 300x200 window at (1500,800) on a 1920x1080 screen anchors
    // bottom-right at (1800,1000), since QRect's right() and bottom() are inclusive.
    const QScreen* s = QGuiApplication::screenAt(g.center());
    if (!s)
        s = screen();
    if (s) {
        const QPoint c = s->geometry().center();
        anchorRight = g.center().x() >= c.x();
        anchorBottom = g.center().y() >= c.y();
    } else {
        anchorRight = true;
        anchorBottom = true;
    }
    anchorX = anchorRight ? g.right() + 1 : g.left();
    anchorY = anchorBottom ? g.bottom() + 1 : g.top();
    anchored = true;
}

void MenuWindow::placeAt(QPoint p)
{
    move(p);
    anchorFrom(geometry());
}

void MenuWindow::applyAnchor()
{
    // Keeps the anchored corner still: in that example, a width of 350 puts x at 1450.
    QPoint p(anchorRight ? anchorX - width() : anchorX, anchorBottom ? anchorY - height() : anchorY);
    // The corner's last pixel inside the window finds the screen for clamping.
    const QPoint corner(anchorRight ? anchorX - 1 : anchorX, anchorBottom ? anchorY - 1 : anchorY);
    const QScreen* s = QGuiApplication::screenAt(corner);
    if (!s)
        s = screen();
    if (s) {
        // Left and top win over right and bottom when the window is larger than the screen.
        const QRect g = s->geometry();
        p.setX(std::max(std::min(p.x(), g.x() + g.width() - width()), g.x()));
        p.setY(std::max(std::min(p.y(), g.y() + g.height() - height()), g.y()));
    }
    // Moves only when the position actually changes.
    if (p != pos())
        move(p);
}

void MenuWindow::rebuild()
{
    // Deleting the button whose click is still being handled would pull the ground from under it.
    Q_ASSERT_X(!fromChildOf(sender(), this), "MenuWindow::rebuild",
               "a rebuild from a child's handler must be deferred");
    // Hides while the children are deleted and rebuilt, then re-anchors from the old geometry so
    // the same corner stays put at the new size.
    const bool wasVisible = isVisible();
    const QRect was = geometry();
    hide();
    deleteChildren(*this);
    // `deleteChildren` destroyed the buttons, and `build` may not recreate each one, so every
    // pointer is cleared.
    closeButton = minimizeButton = gripButton = settingsButton = separatorButton = backButton = nullptr;
    build();
    anchorFrom(was);
    applyAnchor();
    if (wasVisible)
        show();
}

bool MenuWindow::event(QEvent* e)
{
    const bool handled = QWidget::event(e);
    // Only a window whose size is fixed (minimum equals maximum) is refitted to its new size hint
    // after a layout request.
    if (e->type() == QEvent::LayoutRequest && layout() && minimumSize() == maximumSize()) {
        const QSize hint = sizeHint();
        if (hint.isValid() && hint != size())
            fixSize(hint);
    }
    return handled;
}

void MenuWindow::setDragging(bool on)
{
    dragging = on;
    // Moves without a button reach the window only while it tracks the mouse; during a drag they must, so that a
    // drag whose release went astray (a box opened mid-drag) ends at the next move.
    setMouseTracking(on);
}

void MenuWindow::mousePressEvent(QMouseEvent* e)
{
    // Each press ends any drag first; only a press inside the grip starts one.
    setDragging(false);
    if (!gripRect().contains(e->position().toPoint()))
        return;
    setDragging(true);
    // Drops the anchor so `resizeEvent` does not pull the window back to its old corner during a
    // drag.
    anchored = false;
    // The grab offset keeps the same point of the window under the pointer while moving.
    dragOffset = e->globalPosition().toPoint() - pos();
}

void MenuWindow::mouseReleaseEvent(QMouseEvent*)
{
    setDragging(false);
}

void MenuWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging)
        return;
    // The menu never follows a pointer with no button held.
    if (!(e->buttons() & Qt::LeftButton)) {
        setDragging(false);
        return;
    }
    move(e->globalPosition().toPoint() - dragOffset);
}

void MenuWindow::wheelEvent(QWheelEvent* e)
{
    e->accept();
    // Deltas add up until one notch of 120: touchpad deltas of 40, 40, 40 give one step on the
    // third. A larger delta still gives one step, and the remainder is dropped.
    wheelAccum += e->angleDelta().y();
    if (std::abs(wheelAccum) < 120)
        return;
    const int step = wheelAccum > 0 ? 1 : -1;
    wheelAccum = 0;
    if (onWheel)
        onWheel(step);
}

void MenuWindow::paintEvent(QPaintEvent*)
{
    const double u = U(screen());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = frameRect();
    const double radius = 14 * u;
    // A faint, wide dark stroke first, then a thin white stroke over the same outline, so the dark
    // one shows as a halo around it.
    p.setPen(QPen(QColor(0, 0, 0, 30), 3 * u, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(kMenuBg);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(kWhite, std::max(1.6 * u, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);

    QFont f = font();
    f.setPixelSize(int(17 * u));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(kWhite);
    p.drawText(QRectF(19 * u, 23 * u, 400 * u, 30 * u), Qt::AlignLeft | Qt::AlignVCenter, title());
}

void MenuWindow::resizeEvent(QResizeEvent*)
{
    // Chrome positions depend on width and height, so they are redone on every resize; the anchor
    // is reapplied only while set.
    placeChrome();
    if (anchored)
        applyAnchor();
}

void MenuWindow::closeRequested()
{
    // Confirming quits the whole application, not just this window.
    if (confirmClose())
        QCoreApplication::quit();
}

void MenuWindow::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the window open when the close is not confirmed.
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    e->accept();
    QCoreApplication::quit();
}

double TransportMenu::limited(double t) const
{
    // min comes before max, so a negative duration clamps to 0.
    return std::max(std::min(t, duration()), 0.0);
}

QHBoxLayout* TransportMenu::buildTransportRow(double u, double width, bool enabled)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(int(4 * u));
    // Plain 26u buttons, all enabled or disabled together with the timeline.
    const auto button = [&](Icon icon, const QString& tip) {
        IconButton* b = chromeButton(this, icon, IconButton::Style::Plain, int(26 * u), tip);
        b->setEnabled(enabled);
        row->addWidget(b);
        return b;
    };
    IconButton* toStart = button(Icon::ToStart, L("To the start"));
    IconButton* back = button(Icon::StepBack, L("1 frame back (Left arrow)"));
    playButton = button(Icon::Play, L("Play (Space)"));
    IconButton* forward = button(Icon::StepForward, L("1 frame forward (Right arrow)"));
    row->addSpacing(int(4 * u));

    timeline = new Timeline(this);
    timeline->setFixedSize(int(u * width), int(22 * u));
    timeline->setCursor(Qt::PointingHandCursor);
    timeline->setEnabled(enabled);
    // A seek from the timeline also stops playback and ignores non-finite times; `seek()` leaves
    // the playing state alone.
    timeline->onSeek = [this](double t) {
        if (!std::isfinite(t))
            return;
        playing = false;
        position = limited(t);
        transportMoved();
    };
    timeline->onStep = [this](int n) { step(n); };
    row->addWidget(timeline);

    timeLabel = new QLabel(this);
    timeLabel->setObjectName("time");
    row->addWidget(timeLabel);

    connect(toStart, &IconButton::clicked, this, [this] {
        playing = false;
        position = 0;
        transportMoved();
    });
    connect(back, &IconButton::clicked, this, [this] { step(-1); });
    connect(forward, &IconButton::clicked, this, [this] { step(1); });
    connect(playButton, &IconButton::clicked, this, [this] { togglePlay(); });
    return row;
}

void TransportMenu::startPlayClock(std::function<void()> onTick)
{
    tickHook = std::move(onTick);
    playClock = new QTimer(this);
    playClock->setInterval(15);
    // `restart()` returns the milliseconds since the previous tick. The elapsed timer starts just
    // before the clock, so the first tick measures from here.
    connect(playClock, &QTimer::timeout, this, [this] { tick(playElapsed.restart()); });
    playElapsed.start();
    playClock->start();
}

void TransportMenu::transportMoved()
{
    updateTransport();
    if (onChanged)
        onChanged();
}

void TransportMenu::togglePlay()
{
    if (duration() <= 0)
        return;
    // Playing from the end, within a microsecond, starts again at 0.
    if (!playing && position >= duration() - 0.000001)
        position = 0;
    playing = !playing;
    updateTransport();
}

void TransportMenu::step(int frames)
{
    if (duration() <= 0)
        return;
    playing = false;
    // Rounds to the nearest frame, then moves whole frames: at 25 fps, 1.03 s is frame 25.75,
    // rounded to 26; one step forward gives 27/25 = 1.08 s.
    const double frame = std::round(position * fps());
    position = limited((frame + frames) / fps());
    transportMoved();
}

void TransportMenu::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    position = limited(seconds);
    transportMoved();
}

void TransportMenu::tick(qint64 elapsedMs)
{
    if (!playing)
        return;
    // Advances by real elapsed time and stops at the end. A tick calls `tickHook` but not
    // `onChanged`.
    position += elapsedMs / 1000.0;
    if (position >= duration()) {
        position = duration();
        playing = false;
    }
    updateTransport();
    if (tickHook)
        tickHook();
}

void TransportMenu::updateTransport()
{
    if (timeLabel)
        timeLabel->setText(QStringLiteral("%1 / %2").arg(fmtTime(position), fmtTime(duration())));
    if (timeline) {
        timeline->position = position;
        timeline->duration = duration();
        timeline->update();
    }
    if (playButton) {
        // The same button shows Pause while playing and Play otherwise.
        playButton->iconKind = playing ? Icon::Pause : Icon::Play;
        playButton->update();
        playButton->setToolTip(playing ? L("Pause (Space)") : L("Play (Space)"));
    }
}

TransportKeys::TransportKeys(QWidget* view, TransportMenu* menu) : QObject(menu), view(view), menu(menu)
{
    // Installed on the application so it sees every key press; the menu owns it as its parent.
    QCoreApplication::instance()->installEventFilter(this);
}

bool TransportKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on widgets whose window is the menu or the view are handled.
    if (event->type() != QEvent::KeyPress || !menu || !watched->isWidgetType())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window != menu && window != view)
        return false;
    // Text, number and choice fields keep their keys.
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
        qobject_cast<const QComboBox*>(focus))
        return false;
    // Handled keys are consumed; any other key passes on.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
        menu->step(-1);
        return true;
    case Qt::Key_Right:
        menu->step(1);
        return true;
    case Qt::Key_Space:
        menu->togglePlay();
        return true;
    default:
        return false;
    }
}

} // namespace orvik
