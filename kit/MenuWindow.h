#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace orvik {

class IconButton;
class Timeline;

// A tool's main control window: dark, translucent, rounded and on top, floating over the picture view. It
// paints its own frame and title, carries the chrome buttons on its top and bottom edges, moves only by its
// grip, turns the wheel into menu-size steps and keeps the corner nearest to the screen's edges in place when
// its size changes.
//
// A subclass's build(): buildChrome(x), its content into the returned layout, finishBuild(). rebuild()
// deletes every child at once, so a rebuild asked for from one of the window's own buttons must run on the
// next turn of the event loop.
class MenuWindow : public QWidget {
public:
    MenuWindow();

    std::function<void()> onChanged; // what the picture view shows has changed
    std::function<void()> onSettings;
    std::function<void(int step)> onWheel; // +1 or -1
    std::function<void(bool on)> onSeparators;
    std::function<void()> onMinimize;

    IconButton* closeButton = nullptr;
    IconButton* minimizeButton = nullptr;
    IconButton* gripButton = nullptr;
    IconButton* settingsButton = nullptr;
    IconButton* separatorButton = nullptr;
    IconButton* backButton = nullptr;

    QString separatorTip = QStringLiteral("Separator lines between the pictures"); // untranslated
    bool separators = false;
    bool dragging = false;
    int wheelAccum = 0;
    QPoint dragOffset; // global press position minus window position

    // The window keeps one corner at (anchorX, anchorY): x is the left edge, or the right edge + 1 when
    // anchorRight; y the top edge, or the bottom edge + 1 when anchorBottom.
    bool anchored = false;
    bool anchorRight = true;
    bool anchorBottom = false;
    int anchorX = 0;
    int anchorY = 0;

    // Asked before the window's close quits the application.
    virtual bool confirmClose() { return true; }
    // Fills the emptied window.
    virtual void build() = 0;
    // The text at the frame's top left.
    virtual QString title() const = 0;

    // Creates the chrome buttons and the window's layout, and returns the layout for the content.
    QVBoxLayout* buildChrome(double x);
    // A back button at the top left in place of the separator toggle.
    void addBack(double x, std::function<void()> onBack);
    // A horizontal rule for the content.
    QWidget* sep(double x);
    // Fixes the window to its content's size and puts the chrome over it.
    void finishBuild();
    // Moves the window there and anchors it at the corner nearest to its screen's edges.
    void placeAt(QPoint p);
    // Builds the window anew in place.
    void rebuild();

    QRectF frameRect() const;
    QRect gripRect() const;
    void placeChrome();
    void applyAnchor();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sets the anchor from a geometry, as if the window were there.
    void anchorFrom(const QRect& geometry);
    void fixSize(QSize size);
    void setDragging(bool on);
    void closeRequested();

    std::function<void()> backAction;
};

// A menu window with a playback row: transport buttons, a seek bar and the time. The subclass gives the length
// and the frame rate of its material and hears of position changes through onChanged and the tick function.
class TransportMenu : public MenuWindow {
public:
    double position = 0; // seconds, within 0 ... duration()
    bool playing = false;
    // Forgotten when the window deletes its children.
    QPointer<IconButton> playButton;
    QPointer<Timeline> timeline;
    QPointer<QLabel> timeLabel;
    QTimer* playClock = nullptr;
    QElapsedTimer playElapsed; // since the last tick

    // The length of the material in seconds; 0 or less disables the transport.
    virtual double duration() const = 0;
    // Shows position, play state and length in the row.
    virtual void updateTransport();
    // Frames per second of the frame steps; positive whenever duration() is.
    virtual double fps() const = 0;

    // The row for the subclass's build: u is the size unit, width the seek bar's width in units.
    QHBoxLayout* buildTransportRow(double u, double width, bool enabled);
    // Starts the 15 ms play clock; onTick runs after every tick.
    void startPlayClock(std::function<void()> onTick);

    void togglePlay();
    void step(int frames);
    // Keeps playing; a target that is not a number changes nothing.
    void seek(double seconds);
    // One tick of the play clock, `elapsedMs` after the one before.
    void tick(qint64 elapsedMs);

private:
    // t within 0 ... duration(), the upper limit first.
    double limited(double t) const;
    // Shows the new position and tells onChanged.
    void transportMoved();

    std::function<void()> tickHook;
};

// The arrow keys step one frame and the space bar plays or pauses, in the menu and in a second window (the
// picture view), unless the focus is in a text, number or choice field. Watches the whole application from its
// construction; the menu owns it.
class TransportKeys : public QObject {
public:
    TransportKeys(QWidget* view, TransportMenu* menu);

    QWidget* view = nullptr;
    TransportMenu* menu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvik
