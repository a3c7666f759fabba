#pragma once

#include "app/live/GreyCover.h"
#include "app/live/Stopwatch.h"
#include "runtime/Beam.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The live picture of one or two host cameras over the picture view, side by side. Any key or click takes
// three new frames of every camera and hands their averages on; the pointer reads the level of what it
// points at. The window knows nothing of the host: its owner starts each source when Kestrane names the
// source's pipe, and hears how the window ended through exactly one of onFrames, onFailed and onCancelled
// (none when the owner finished it). It deletes itself once closed.
class LiveWindow : public QWidget {
public:
    struct Src {
        QString name;
        orvik::BeamReceiver receiver;
        Stopwatch startTimer;
        Stopwatch frameTimer;
        Stopwatch firstFrameTimer;
        std::vector<std::uint8_t> frame;
        std::vector<std::vector<std::uint8_t>> captured; // at most 3, all of one size
        int capWidth = 0;
        int capHeight = 0;
        std::uint64_t lastSeq = 0;
        QImage image;  // the newest frame for display, decimated
        QImage scaled; // image as last drawn, kept until the next frame: the pointer repaints often
        bool running = false;
        bool starting = false;
        bool hasFrame = false;
    };

    // names: one or two sources; rect: the screen area to cover.
    LiveWindow(const QStringList& names, const QRect& rect);
    ~LiveWindow() override;

    // Kestrane answered source k with its frame pipe; starting: OBS is still starting, the first frame
    // may take long.
    void startSource(int k, const QString& pipe, bool starting);
    // Ends the window without calling any hook (the owner already knows why).
    void finish();
    // The window has ended (it is closing or closed): it starts no source and calls no hook any more.
    bool finished() const { return closed; }
    // One look at every source's newest frame; runs every 66 ms.
    void tick();

    // What the pointer reads: the level of the picture under it and the marked square (in window pixels).
    struct Reading {
        QString text; // empty when the pointer is over no picture
        QRectF marker;
    };
    Reading reading() const;

    std::function<void(const QList<QImage>&)> onFrames; // the averages, one per source in order
    std::function<void()> onCancelled;
    std::function<void()> onFailed;               // some source gave no frames in time
    std::function<void(const QString&)> onStatus; // the window took the focus back, and why

    std::vector<std::unique_ptr<Src>> sources;
    QTimer timer;
    Stopwatch opened;
    Stopwatch lastFocus;
    QPoint pointer{-1, -1};
    std::vector<std::unique_ptr<GreyCover>> covers;
    bool capturing = false;
    bool closed = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect columnRect(int k) const;
    // Where source k's picture is drawn; empty while it has none.
    QRect drawnRect(int k) const;
    bool takeFrame(Src& s, bool& obsOpened);
    bool inObsPeriod() const;
    void takeFocusBack(const QString& why);
    void startCapture();
    void stopAll();
};
