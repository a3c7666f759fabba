/*
 * Shows the newest frames of one or two sources side by side in a frameless window that stays on
 * top, and puts a GreyCover on every screen the window does not touch. The owner calls startSource
 * for each source once its pipe is known. A timer then calls tick every kLivePollMs. Each tick
 * pulls new frames through takeFrame and checks the start and gap timeouts. It also takes the
 * focus back while a source is starting, and ends the window through onFrames once every source
 * holds its captured frames, or through onFailed. Any other close calls onCancelled. stopAll sets
 * closed, and after that no source starts and no hook is called.
 */
#include "app/live/LiveWindow.h"

#include "app/WinFocus.h"
#include "app/live/LiveTimeouts.h"
#include "kit/Localize.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// How long after OBS opened (its first frame), or after asking for a camera that OBS is starting (no frame
// yet), OBS may take the focus and the window takes it back; and how often it tries.
constexpr qint64 kObsAfterFrameMs = 3000;
// kObsBeforeFrameMs bounds the focus fight before a starting source's first frame, kRefocusMs is
// the least time between two focus grabs, and kCaptureFrames is how many frames each source
// collects before the averages are made.
constexpr qint64 kObsBeforeFrameMs = 30000;
constexpr qint64 kRefocusMs = 300;
constexpr int kCaptureFrames = 3;

bool isModifierKey(int key)
{
    // A modifier pressed alone starts no capture, so pressing Alt on the way to Alt+F4 closes the
    // window instead of capturing.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr;
}

// The mean colour of the 5 x 5 pixels around (px, py) that lie inside the picture, as the level text.
QString levelText(const QImage& image, int px, int py)
{
    double sum[3] = {0, 0, 0};
    int n = 0;
    // Pixels outside the picture are skipped, so at a corner only 3 x 3 = 9 pixels are averaged,
    // and n stays 0 only when (px, py) lies well outside.
    for (int y = py - 2; y <= py + 2; ++y) {
        for (int x = px - 2; x <= px + 2; ++x) {
            if (!image.valid(x, y))
                continue;
            const QRgb c = image.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
            ++n;
        }
    }
    if (n == 0)
        return {};
    // Dividing the mean by 2.55 gives percent of 255: a mean red of 204 reads 80. The weights sum
    // to 1, so a grey with r = g = b = 80 also has level 80.
    const double r = sum[0] / n / 2.55, g = sum[1] / n / 2.55, b = sum[2] / n / 2.55;
    const auto whole = [](double v) { return QString::number(std::lround(v)); };
    return orvik::L("Level %1 %  (R %2  G %3  B %4)")
        .arg(whole(0.2126 * r + 0.7152 * g + 0.0722 * b), whole(r), whole(g), whole(b));
}

// White text centred in a rounded black box without outline.
void drawTextBox(QPainter& p, const QRect& box, const QString& text, int alpha, double radius)
{
    // The pen is off while the box is filled, so the box has no outline; it is set to white only
    // for the text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, alpha));
    p.drawRoundedRect(box, radius, radius);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

QFont pixelFont(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

} // namespace

LiveWindow::LiveWindow(const QStringList& names, const QRect& rect)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    for (const QString& name : names) {
        sources.push_back(std::make_unique<Src>());
        sources.back()->name = name;
    }
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Tintrel – Live ") + names.join(QStringLiteral(" + ")));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(rect);

    // Only screens that do not intersect rect get a cover; the window itself covers the others.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(rect))
            continue;
        auto cover = std::make_unique<GreyCover>();
        cover->setWindowTitle(QStringLiteral("Tintrel – grey"));
        cover->setGeometry(screen->geometry());
        cover->show();
        covers.push_back(std::move(cover));
    }

    // The timer and both stopwatches start here, so a source that never gets a pipe is timed from
    // construction.
    connect(&timer, &QTimer::timeout, this, &LiveWindow::tick);
    opened.start();
    lastFocus.start();
    timer.start(kLivePollMs);
    show();
    raise();
    // Raising, activating and focusing at once lets the first key press reach keyPressEvent.
    activateWindow();
    setFocus();
}

LiveWindow::~LiveWindow()
{
    // Receivers are stopped again here for a window that is destroyed without having gone through
    // stopAll.
    for (auto& s : sources)
        s->receiver.stop();
}

void LiveWindow::startSource(int k, const QString& pipe, bool starting)
{
    // A bad index, or a call after the window has ended, starts nothing, so a late pipe answer
    // after a close is dropped.
    if (k < 0 || k >= int(sources.size()) || closed)
        return;
    Src& s = *sources[k];
    s.running = true;
    s.starting = starting;
    // startTimer counts from the pipe's opening; before that, tick times the source from the
    // window's opening.
    s.startTimer.start();
    s.receiver.start(pipe);
    update();
}

void LiveWindow::finish()
{
    // stopAll sets closed before close(), so closeEvent calls no onCancelled.
    stopAll();
    close();
}

void LiveWindow::stopAll()
{
    closed = true;
    timer.stop();
    for (auto& s : sources)
        s->receiver.stop();
}

bool LiveWindow::takeFrame(Src& s, bool& obsOpened)
{
    // Copying a whole frame out of the receiver costs more than the check, and most ticks find none.
    if (s.receiver.frames() == s.lastSeq)
        return false;
    int width = 0, height = 0;
    std::uint64_t seq = 0;
    if (!s.receiver.latest(s.frame, width, height, seq) || seq == s.lastSeq)
        return false;
    s.lastSeq = seq;
    // firstFrameTimer runs only for a starting source's first frame, and obsOpened tells tick to
    // grab the focus back in the same tick.
    if (!s.hasFrame && s.starting) {
        s.firstFrameTimer.start();
        obsOpened = true;
    }
    s.hasFrame = true;
    s.frameTimer.start();
    // Two sources share the width, so they are decimated more than a single source is.
    s.image = orvik::nv12ToRgb32(s.frame, width, height, sources.size() == 1 ? 2 : 3);
    // Clearing scaled makes paintEvent scale the new frame once, instead of on every repaint.
    s.scaled = QImage();
    // Frames are collected only after a capture started, and at most kCaptureFrames per source,
    // all of one size.
    if (capturing && s.captured.size() < kCaptureFrames) {
        if (!s.captured.empty() && (width != s.capWidth || height != s.capHeight))
            s.captured.clear(); // the camera changed its format: start the three frames again
        s.capWidth = width;
        s.capHeight = height;
        s.captured.push_back(s.frame);
    }
    return true;
}

bool LiveWindow::inObsPeriod() const
{
    for (const auto& s : sources) {
        if (!s->running || !s->starting)
            continue;
        // A starting source counts until its first frame for kObsBeforeFrameMs from its start, and
        // after it for kObsAfterFrameMs from that frame.
        if (s->hasFrame ? s->firstFrameTimer.elapsed() < kObsAfterFrameMs : s->startTimer.elapsed() < kObsBeforeFrameMs)
            return true;
    }
    return false;
}

void LiveWindow::takeFocusBack(const QString& why)
{
    // Restarting lastFocus keeps later grabs at least kRefocusMs apart.
    lastFocus.start();
    tintrel::forceForeground(winId());
    raise();
    activateWindow();
    setFocus();
    if (onStatus)
        onStatus(why);
}

void LiveWindow::tick()
{
    if (closed)
        return;
    bool failed = false;
    bool changed = false;
    bool obsOpened = false;
    for (auto& src : sources) {
        Src& s = *src;
        if (!s.running) {
            // A source still without a pipe fails once the window has been open longer than
            // kLiveNoPipeMs.
            failed = failed || opened.elapsed() > kLiveNoPipeMs;
        } else if (takeFrame(s, obsOpened)) {
            changed = true;
        } else {
            failed = failed || liveFramesLate(s.hasFrame, s.starting, s.startTimer.elapsed(), s.frameTimer.elapsed());
        }
    }

    // Focus is taken back only when the window lost it: at once on a first frame, otherwise only
    // while a foreground program whose executable name starts with "obs" holds it.
    if (!isActiveWindow()) {
        if (obsOpened)
            takeFocusBack(QStringLiteral("OBS open"));
        else if (inObsPeriod() && lastFocus.elapsed() > kRefocusMs && tintrel::foregroundExeStartsWith("obs"))
            takeFocusBack(QStringLiteral("OBS took the focus"));
    }

    // complete stays false unless capturing, and then waits for the slowest source: with two
    // sources, both must hold kCaptureFrames frames.
    bool complete = capturing;
    for (const auto& s : sources)
        complete = complete && s->captured.size() == kCaptureFrames;
    if (complete) {
        QList<QImage> pictures;
        for (const auto& s : sources)
            pictures << orvik::nv12AverageRgbx64(s->captured, s->capWidth, s->capHeight);
        stopAll();
        // The hook is moved into a local and cleared before close, so it runs at most once and
        // needs none of the window's members while it runs.
        const auto hook = std::move(onFrames);
        onFrames = nullptr;
        close();
        if (hook)
            hook(pictures); // the window may be gone once the hook ran
        return;
    }
    // Failure is checked after a finished capture, so a capture that completed in this tick wins
    // over a timeout.
    if (failed) {
        stopAll();
        const auto hook = std::move(onFailed);
        onFailed = nullptr;
        close();
        if (hook)
            hook();
        return;
    }
    if (changed)
        update();
}

void LiveWindow::startCapture()
{
    // A second press while capturing is ignored; clearing captured means only frames that arrive
    // after the press are averaged.
    if (capturing || closed)
        return;
    capturing = true;
    for (auto& s : sources)
        s->captured.clear();
    update();
}

void LiveWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // Esc and Alt+F4 close without capturing, and closeEvent then reports onCancelled.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))) {
        close();
        return;
    }
    // A held key's repeats and modifier presses do not start a capture.
    if (event->isAutoRepeat() || isModifierKey(event->key()))
        return;
    startCapture();
}

void LiveWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    startCapture();
}

void LiveWindow::mouseMoveEvent(QMouseEvent* event)
{
    // Every pointer move repaints, so the level reading follows the pointer; the cached scaled
    // images keep these repaints cheap.
    pointer = event->position().toPoint();
    update();
}

void LiveWindow::leaveEvent(QEvent*)
{
    // (-1, -1) lies in no drawn rect, so reading() returns no text once the pointer leaves.
    pointer = QPoint(-1, -1);
    update();
}

void LiveWindow::closeEvent(QCloseEvent* event)
{
    // Only a close the window did not start itself calls onCancelled; finish, tick and stopAll set
    // closed before they close.
    if (!closed) {
        stopAll();
        if (onCancelled)
            onCancelled();
    }
    event->accept();
}

QRect LiveWindow::columnRect(int k) const
{
    const int W = width(), n = int(sources.size());
    // The column edges are computed from k * W / n, so the columns tile the width without a gap:
    // with W = 1001 and n = 2, they are 0 to 500 and 500 to 1001.
    return QRect(k * W / n, 0, (k + 1) * W / n - k * W / n, height());
}

QRect LiveWindow::drawnRect(int k) const
{
    const QImage& image = sources[k]->image;
    if (image.isNull())
        return {};
    const QRect column = columnRect(k);
    // The picture is scaled to fit its column while keeping its aspect ratio, then centred in the
    // column both ways.
    const QSize size = image.size().scaled(column.size(), Qt::KeepAspectRatio);
    return QRect(column.x() + (column.width() - size.width()) / 2, (column.height() - size.height()) / 2, size.width(),
                 size.height());
}

LiveWindow::Reading LiveWindow::reading() const
{
    for (int k = 0; k < int(sources.size()); ++k) {
        const QImage& image = sources[k]->image;
        const QRect drawn = drawnRect(k);
        if (drawn.isEmpty() || !drawn.contains(pointer))
            continue;
        // The pointer is mapped from window pixels into image pixels by the ratio of the drawn
        // size to the image size.
        const int px = int((pointer.x() - drawn.left()) / double(drawn.width()) * image.width());
        const int py = int((pointer.y() - drawn.top()) / double(drawn.height()) * image.height());
        // The marker spans 5 image pixels in window pixels: with 960 image pixels drawn 1920 wide,
        // the side is 10.
        const double side = 5.0 * drawn.width() / image.width();
        return {levelText(image, px, py), QRectF(pointer.x() - side / 2, pointer.y() - side / 2, side, side)};
    }
    return {};
}

void LiveWindow::paintEvent(QPaintEvent*)
{
    const int W = width(), H = height();
    // Sizes are given for a 1080-pixel-high window and scaled by u; the font sizes have a floor so
    // they stay readable on small windows.
    const double u = H / 1080.0;
    const int n = int(sources.size());
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (n == 0)
        return;

    for (int k = 0; k < n; ++k) {
        Src& s = *sources[k];
        if (s.image.isNull()) {
            p.setFont(pixelFont(font(), std::max(12, int(30 * u))));
            p.setPen(QColor(220, 220, 220));
            p.drawText(columnRect(k), Qt::AlignCenter,
                       (s.running && s.starting ? orvik::L("OBS %1 is starting ...") : orvik::L("Connecting to %1 ..."))
                           .arg(s.name));
            continue;
        }
        const QRect drawn = drawnRect(k);
        // A picture is rescaled only when its drawn size changed or a new frame cleared scaled.
        if (s.scaled.size() != drawn.size())
            s.scaled = s.image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(drawn.topLeft(), s.scaled);
    }

    const QString name = n == 1 ? QStringLiteral("%1 live").arg(sources[0]->name)
                                : QStringLiteral("%1 + %2 live").arg(sources[0]->name, sources[1]->name);
    const QString hint =
        capturing
            ? orvik::L("Capturing ...")
            : orvik::L("%1 - capture: any key or mouse click - cancel: Esc - level: point at the card white").arg(name);
    p.setFont(pixelFont(font(), std::max(11, int(24 * u))));
    p.setRenderHint(QPainter::Antialiasing);
    const int pad = int(14 * u);
    const QFontMetrics fm = p.fontMetrics();
    const QSize hintSize(fm.horizontalAdvance(hint) + 2 * pad, fm.height() + pad);
    // The hint box sits centred near the bottom edge.
    drawTextBox(p, QRect(QPoint((W - hintSize.width()) / 2, H - int(40 * u) - hintSize.height()), hintSize), hint, 170,
                8 * u);

    const Reading r = reading();
    // While capturing, neither the marker nor the level is drawn.
    if (r.text.isEmpty() || capturing)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The rectangle is grown by one pixel, so its outline lies just outside the marked square.
    p.drawRect(r.marker.adjusted(-1, -1, 1, 1));
    p.setRenderHint(QPainter::Antialiasing);
    const QSize box(fm.horizontalAdvance(r.text) + 2 * pad, fm.height() + pad);
    const int off = int(24 * u);
    QPoint at = pointer + QPoint(off, off);
    // The box moves to the pointer's other side wherever it would leave the window.
    if (at.x() + box.width() > W)
        at.setX(pointer.x() - off - box.width());
    if (at.y() + box.height() > H)
        at.setY(pointer.y() - off - box.height());
    drawTextBox(p, QRect(at, box), r.text, 190, 8 * u);
}
