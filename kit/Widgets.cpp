/*
 * Implements the light tool window and the small widgets of the menus. LightWindow keeps a scale
 * that its frame painting, layout margins and close-button placement all read. Its rebuild steps
 * clearAll, frameLayout, addClose and finish run in that order, while fitToContent and
 * deleteChildren also serve other windows. Cell, CheckBadge and Timeline paint themselves from
 * their public fields, and Timeline turns clicks, drags and wheel notches into its hooks. askYesNo
 * runs a modal message box in the program's light style.
 */
#include "kit/Widgets.h"

#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "kit/MessageBox.h"
#include "kit/Style.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace orvik {

LightWindow::LightWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Translucency keeps the corners outside the painted rounded frame see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

LightWindow::~LightWindow() = default;

QVBoxLayout* LightWindow::frameLayout(const QString& title)
{
    const double s = scale;
    auto* layout = new QVBoxLayout(this);
    // The top margin adds the 13-unit strip above the frame, where the close button crosses the
    // edge, to 16 units of inner margin. At scale 1 the margins are 20, 29, 20 and 18 pixels.
    layout->setContentsMargins(int(20 * s), int(13 * s + 16 * s), int(20 * s), int(18 * s));
    layout->setSpacing(int(10 * s));
    auto* label = new QLabel(title, this);
    label->setObjectName("title");
    layout->addWidget(label);
    return layout;
}

void LightWindow::addClose(double unit)
{
    const int side = int(26 * unit);
    // The button is a child, so clearAll() deletes it with the rest. A click runs the virtual
    // closeClicked().
    closeButton = new IconButton(Icon::Close, IconButton::Style::RoundRed, this);
    closeButton->side = side;
    closeButton->setFixedSize(side, side);
    closeButton->setToolTip(L("Close"));
    connect(closeButton, &IconButton::clicked, this, [this] { closeClicked(); });
}

void LightWindow::finish()
{
    // Sizing comes first because the close button's place depends on the final width.
    fitToContent(*this);
    placeClose();
    if (closeButton)
        closeButton->raise();
}

bool LightWindow::inChildHandler() const
{
    // sender() names a sender only while this window handles a signal. Otherwise fromChildOf gets
    // null and answers false.
    return fromChildOf(sender(), this);
}

void LightWindow::clearAll()
{
    // Deleting the child whose click is still being handled would pull the ground from under it.
    Q_ASSERT_X(!inChildHandler(), "LightWindow::clearAll", "a rebuild from a child's handler must be deferred");
    deleteChildren(*this);
    // The button went with the other children; clearing the pointer keeps placeClose() and
    // finish() from using it.
    closeButton = nullptr;
}

void LightWindow::placeClose()
{
    if (closeButton)
        placeLightClose(*closeButton, width(), scale, 1);
}

void LightWindow::closeClicked()
{
    hide();
}

void LightWindow::mousePressEvent(QMouseEvent* event)
{
    dragging = true;
    // The press offset is kept so the same point of the window stays under the cursor while
    // dragging.
    dragOffset = event->globalPosition().toPoint() - pos();
}

void LightWindow::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}

void LightWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        move(event->globalPosition().toPoint() - dragOffset);
}

void LightWindow::paintEvent(QPaintEvent*)
{
    paintLightFrame(*this, scale);
}

void LightWindow::resizeEvent(QResizeEvent*)
{
    placeClose();
}

void paintLightFrame(QWidget& window, double scale)
{
    const double s = scale;
    QPainter p(&window);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame starts 13 units down, leaving room for the close button above it, and 3 units in
    // for the rim. At scale 1 a 300×200 window gets a 294×184 frame at (3, 13).
    const QRectF frame(3 * s, 13 * s, window.width() - 6 * s, window.height() - 16 * s);
    const double radius = 14 * s;
    // A soft dark rim under a crisp outline.
    p.setPen(QPen(QColor(0, 0, 0, 40), 3 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(QColor(245, 245, 245));
    p.drawRoundedRect(frame, radius, radius);
    // The outline never gets thinner than one pixel, however small the scale.
    p.setPen(QPen(QColor(60, 60, 60), std::max(1.6 * s, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, radius, radius);
}

void placeLightClose(QWidget& button, int windowWidth, double scale, int offset)
{
    // The button ends 18 units inside the frame's right side, and its centre sits on the frame's
    // top edge plus the offset. Width 300, scale 1, a 26-pixel button and offset 1 give x = 253
    // and y = 13 + 1 - 13 = 1.
    const int x = int(windowWidth - 3 * scale - 18 * scale - button.width());
    const int y = int(13 * scale) + offset - button.height() / 2;
    button.move(x, y);
}

void fitToContent(QWidget& window)
{
    // Children created while the window is on screen start hidden (Qt would show those in the layout
    // only on the next turn, and a child outside the layout never), so the size below would leave them
    // out. Show them now, except those hidden on purpose.
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    // A drop-down works out its size hint without polishing itself, and a window polished before leaves the
    // children of a rebuild unpolished until it shows: the size would follow the default font, not the style
    // sheet's.
    for (QWidget* child : window.findChildren<QWidget*>())
        child->ensurePolished();
    // The fixed size from an earlier build is released first; otherwise adjustSize() would be held
    // to the old size.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.adjustSize();
    window.setFixedSize(window.sizeHint());
}

bool fromChildOf(const QObject* sender, const QWidget* window)
{
    // The walk goes up from sender, so the window itself, an unrelated object or a null sender all
    // give false.
    for (const QObject* o = sender; o; o = o->parent())
        if (o->parent() == window)
            return true;
    return false;
}

void deleteChildren(QWidget& window)
{
    // A dialog over the window is a child window, often on the stack of the code that opened it: a rebuild
    // that comes while it is open (a message from the host) must leave it to its owner.
    QList<QPointer<QWidget>> children;
    // QPointer turns a child already deleted by an earlier child's deletion into null, and
    // deleting null does nothing.
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            children << child;
    for (const QPointer<QWidget>& child : children)
        delete child.data();
    // The layout goes last so that frameLayout() can install a new one, since a widget holds only
    // one layout.
    delete window.layout();
}

void Cell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(kLine, 1, Qt::SolidLine, Qt::SquareCap));
    const int w = width();
    const int h = height();
    // The rules lie on the cell's own last pixel column and row; the grid's last column and row
    // leave theirs out.
    if (!noRight)
        p.drawLine(w - 1, 0, w - 1, h);
    if (!noBottom)
        p.drawLine(0, h - 1, w, h - 1);
}

void Cell::resizeEvent(QResizeEvent*)
{
    // Corner widgets are kept 4 pixels in from their corners at every resize.
    if (topRight)
        topRight->move(width() - topRight->width() - 4, 4);
    if (bottomRight)
        bottomRight->move(width() - bottomRight->width() - 4, height() - bottomRight->height() - 4);
}

void CheckBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, width() - 2, height() - 2);
    if (!checked) {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(22, 163, 74));
    p.drawEllipse(r);
    // The tick's stroke is 12% of the badge's width but at least 1.5 pixels. Its three points are
    // fractions of the badge's rectangle, so the tick scales with the widget.
    p.setPen(QPen(Qt::white, std::max(0.12 * r.width(), 1.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const auto at = [&r](double fx, double fy) {
        return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height());
    };
    const QPointF tick[] = {at(0.27, 0.52), at(0.44, 0.68), at(0.74, 0.34)};
    p.drawPolyline(tick, 3);
}

void Timeline::seekTo(double x)
{
    if (duration <= 0 || !onSeek)
        return;
    const double h = height();
    // The groove spans the width minus 0.3 of the height at each end, so x is mapped to a fraction
    // of that span, clamped to 0..1. Width 230, height 20 and x 116 give (116 - 6) / 218 ≈ 0.505
    // of the duration.
    onSeek(duration * std::clamp((x - 0.3 * h) / (width() - 0.6 * h), 0.0, 1.0));
}

void Timeline::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF groove(0.3 * h, 0.38 * h, w - 0.6 * h, 0.24 * h);
    const double radius = 0.12 * h;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, isEnabled() ? 45 : 20));
    p.drawRoundedRect(groove, radius, radius);
    // Written as a negation, this test also stops at a NaN duration.
    if (!(duration > 0))
        return;

    // The played part ends where the knob's centre is, with the position clamped to the groove.
    const double end = groove.left() + groove.width() * std::clamp(position / duration, 0.0, 1.0);
    QColor played = kLilac;
    played.setAlpha(110);
    p.setBrush(played);
    p.drawRoundedRect(QRectF(groove.left(), groove.top(), end - groove.left(), groove.height()), radius, radius);

    if (tickStep > 0) {
        // Ticks are drawn without antialiasing so one-pixel lines stay sharp; antialiasing comes
        // back for the knob.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        // Ticks run from firstTick in steps of tickStep until they reach the duration; a positive
        // step makes the loop end.
        for (int k = 0;; ++k) {
            const double t = firstTick + k * tickStep;
            if (t >= duration)
                break;
            const double x = groove.left() + groove.width() * t / duration;
            p.drawLine(QPointF(x, 0.26 * h), QPointF(x, 0.74 * h));
        }
        p.setRenderHint(QPainter::Antialiasing);
    }

    p.setPen(QPen(Qt::white, std::max(0.06 * h, 1.0)));
    p.setBrush(kLilac);
    p.drawEllipse(QPointF(end, 0.5 * h), 0.26 * h, 0.26 * h);
}

void Timeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        seekTo(event->position().x());
}

void Timeline::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        seekTo(event->position().x());
}

void Timeline::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Deltas are summed so that wheels sending less than 120 per event still step once per full
    // notch. A delta of 240 gives two steps of +1, and any remainder waits for the next event.
    wheelAccum += event->angleDelta().y();
    while (std::abs(wheelAccum) >= 120) {
        const int step = wheelAccum > 0 ? 1 : -1;
        wheelAccum -= 120 * step;
        if (onStep)
            onStep(step);
    }
}

bool askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // No is both the default and the Escape button, so Enter with no choice and Escape both answer
    // false.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(L("Yes"));
    box.button(QMessageBox::No)->setText(L("No"));
    box.setStyleSheet(QString::fromLatin1(kMessageBoxStyle));
    // True only when the Yes button comes back from runBox().
    return runBox(box) == box.button(QMessageBox::Yes);
}

} // namespace orvik
