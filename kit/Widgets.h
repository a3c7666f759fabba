#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace orvik {

class IconButton;

// The light style of every message box and question of the program; fixed pixel sizes on purpose.
inline constexpr char kMessageBoxStyle[] =
    "QWidget{color:#111;background:#f5f5f5;font-family:'Segoe UI';}"
    "QPushButton{background:#fff;border:1px solid #9a9a9a;border-radius:5px;padding:4px 14px;}"
    "QPushButton:hover{border:1px solid rgb(168,85,247);}";

// A bright floating tool window: frameless, translucent and on top, with its own rounded frame,
// a round red close button across the top edge, moved by dragging anywhere on it.
//
// A subclass builds its content in this order: set `scale`, clearAll(), its style sheet,
// frameLayout(title), the content, addClose(scale), finish(). clearAll() deletes the children at
// once, so a rebuild asked for from one of the window's own children must run on the next turn
// of the event loop.
class LightWindow : public QWidget {
public:
    LightWindow();
    ~LightWindow() override;

    double scale = 1.0; // the size unit of frame, margins and close button
    IconButton* closeButton = nullptr;
    bool dragging = false;
    QPoint dragOffset; // global press position minus window position

    // Installs the window's layout with the title as its first item and returns it for the content.
    QVBoxLayout* frameLayout(const QString& title);
    void addClose(double unit);
    // Fixes the window's size to its content and places the close button.
    void finish();
    // Deletes every child widget and the layout, so that the window can be built again from nothing.
    void clearAll();
    void placeClose();
    virtual void closeClicked();

    // True while a signal of one of the window's own descendants is being handled by the window.
    bool inChildHandler() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The light window's frame: a light rounded rectangle with a soft dark rim and a crisp outline, in units of
// `scale`. Painted into the whole of `window`.
void paintLightFrame(QWidget& window, double scale);
// Puts a light window's close button across the frame's top edge near the right end, `offset` pixels lower.
void placeLightClose(QWidget& button, int windowWidth, double scale, int offset);

// Shows the window's new children and fixes its size to its content.
void fitToContent(QWidget& window);
// True when `sender` is `window`'s child or lies below one of them: a handler of such a signal still runs
// inside that child.
bool fromChildOf(const QObject* sender, const QWidget* window);
// Deletes every child widget of the window and its layout at once; child windows (dialogs) stay.
void deleteChildren(QWidget& window);

// One cell of the camera menu's grid, with one-pixel rules at its right and bottom edges.
class Cell : public QWidget {
public:
    using QWidget::QWidget;

    QWidget* topRight = nullptr;    // kept at the top-right corner
    QWidget* bottomRight = nullptr; // kept at the bottom-right corner
    bool noRight = false;           // the grid's last column
    bool noBottom = false;          // the grid's last row

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A round green check mark, or a faint ring when not checked.
class CheckBadge : public QWidget {
public:
    using QWidget::QWidget;

    bool checked = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The seek bar of a playback row: a groove with the played part, tick marks and a knob. Clicks and drags seek,
// the wheel steps frames.
class Timeline : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void(double seconds)> onSeek;
    std::function<void(int frames)> onStep;
    double position = 0; // seconds
    double duration = 0; // seconds
    double firstTick = 0;
    double tickStep = 0; // no ticks while 0
    int wheelAccum = 0;

    // Seeks to the time under widget position x.
    void seekTo(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// The light modal Yes/No question; No is the default, and Escape or closing the box answers No.
bool askYesNo(QWidget* parent, const QString& title, const QString& text);

} // namespace orvik
