// Paint time of the picture view with a 3840 x 2160 16-bit picture: the repaint on every pointer move while
// marking must stay well under a 60 Hz frame.
#include "bench/support/Application.h"
#include "kit/QuadView.h"

#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using benchsupport::ensureApplication;

QImage uhdPicture(quint16 shade)
{
    QImage image(3840, 2160, QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, px += 4) {
            px[0] = quint16(x * 17);
            px[1] = quint16(y * 30);
            px[2] = shade;
            px[3] = 0xffff;
        }
    }
    return image;
}

void send(QWidget& w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A view of the given height (16:9) showing the picture.
struct Scene {
    explicit Scene(int height) : frame(height * 16 / 9, height, QImage::Format_ARGB32_Premultiplied)
    {
        view.setGeometry(0, 0, frame.width(), frame.height());
        view.setTiles({{uhdPicture(0x8000), 1}});
        view.marking = true;
        view.current = 0;
    }
    void paint()
    {
        QPainter p(&frame);
        view.render(&p);
    }
    orvik::QuadView view{1, false, false};
    QImage frame;
};

void BM_PaintFitted(benchmark::State& state)
{
    ensureApplication();
    Scene scene(int(state.range(0)));
    scene.paint();
    for (auto _ : state)
        scene.paint();
}
BENCHMARK(BM_PaintFitted)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// The first paint of a new picture, before anything is cached.
void BM_PaintNewPicture(benchmark::State& state)
{
    ensureApplication();
    Scene scene(int(state.range(0)));
    const QImage pictures[2] = {uhdPicture(0x4000), uhdPicture(0xc000)};
    int i = 0;
    for (auto _ : state) {
        scene.view.setTiles({{pictures[i ^= 1], 1}});
        scene.paint();
    }
}
BENCHMARK(BM_PaintNewPicture)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// Zoomed 8 x the fit with a corner being dragged: the quad, the cross-hair and the lens on every move.
void BM_PaintZoomedWithLens(benchmark::State& state)
{
    ensureApplication();
    Scene scene(int(state.range(0)));
    orvik::QuadView& view = scene.view;
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);
    view.ensureFit();
    view.zoom *= 8;
    view.zoomed = true;
    view.offset = middle - (middle - view.offset) * 8;
    scene.paint();
    const QPointF corner = view.quads[0].widgetCorners[0];
    send(view, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        send(view, QEvent::MouseMove, corner + QPointF(20 + (++step & 7), 20), Qt::NoButton, Qt::LeftButton);
        scene.paint();
    }
    send(view, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_PaintZoomedWithLens)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// A right-button pan at 8 x: every step moves the picture, so its visible part is drawn afresh.
void BM_PaintWhilePanning(benchmark::State& state)
{
    ensureApplication();
    Scene scene(int(state.range(0)));
    orvik::QuadView& view = scene.view;
    view.marking = false;
    const QPointF middle(view.width() / 2.0, view.height() / 2.0);
    view.ensureFit();
    view.zoom *= 8;
    view.zoomed = true;
    view.offset = middle - (middle - view.offset) * 8;
    send(view, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
    int step = 0;
    for (auto _ : state) {
        send(view, QEvent::MouseMove, middle + QPointF((++step & 15) * 3, 0), Qt::NoButton, Qt::RightButton);
        scene.paint();
    }
    send(view, QEvent::MouseButtonRelease, middle, Qt::RightButton, Qt::NoButton);
}
BENCHMARK(BM_PaintWhilePanning)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

} // namespace
