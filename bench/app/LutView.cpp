// Paint time of the application's picture view with both cards of the built-in card set marked, beside the
// plain quad view in the same run: the field overlay must keep a repaint while marking well under a 60 Hz
// frame. Pointer moves repaint with the overlay unchanged; a pan or zoom step draws it afresh.
#include "app/LutView.h"
#include "app/cardsets/CardSetFile.h"
#include "bench/support/Application.h"

#include <QFile>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using benchsupport::ensureApplication;

QImage hdPicture()
{
    QImage image(1920, 1080, QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, px += 4) {
            px[0] = quint16(x * 34);
            px[1] = quint16(y * 60);
            px[2] = 0x8000;
            px[3] = 0xffff;
        }
    }
    return image;
}

std::vector<CardSet> seedSets()
{
    QFile seed(QStringLiteral(":/loc/CardSets.seed.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return {};
    return readCardSets(seed.readAll()).value_or(std::vector<CardSet>{});
}

// A view of the given height (16:9) with two marked quads over a 1920 x 1080 picture; with cards, the German
// built-in set's grey and colour cards lie under them.
template <class View> struct Scene {
    Scene(int height, bool withCards) : frame(height * 16 / 9, height, QImage::Format_ARGB32_Premultiplied)
    {
        view.setGeometry(0, 0, frame.width(), frame.height());
        view.setTiles({{hdPicture(), 1}});
        view.marking = true;
        view.current = 0;
        const QPointF quads[2][4] = {{{400.5, 300.5}, {1270.5, 300.5}, {1270.5, 870.5}, {400.5, 870.5}},
                                     {{1300.5, 400.5}, {1820.5, 400.5}, {1820.5, 630.5}, {1300.5, 630.5}}};
        for (int i = 0; i < 2; ++i) {
            orvik::QuadView::Quad& q = view.quads[i];
            q.active = true;
            for (int k = 0; k < 4; ++k) {
                q.imageCorners[k] = quads[i][k];
                q.bound[k] = true;
            }
        }
        if constexpr (std::is_base_of_v<LutView, View>) {
            if (withCards) {
                const std::vector<CardSet> sets = seedSets();
                if (!sets.empty() && sets[0].cards.size() >= 2) {
                    view.cards[0] = sets[0].cards[0];
                    view.cards[1] = sets[0].cards[1];
                    view.badFields[1] = QByteArray(int(sets[0].cards[1].fields.size()), 1);
                }
            }
        }
    }
    void paint()
    {
        QPainter p(&frame);
        view.render(&p);
    }
    // 8 x the fit around the view's middle, with the lens open there, as while a corner is dragged.
    void zoomWithLens()
    {
        view.ensureFit();
        const QPointF middle(view.width() / 2.0, view.height() / 2.0);
        view.zoom *= 8;
        view.zoomed = true;
        view.offset = middle - (middle - view.offset) * 8;
        view.lens = true;
        view.lensPos = middle;
    }
    View view;
    QImage frame;
};

template <class View> void paintLoop(benchmark::State& state, bool withCards, bool zoomed, bool panning = false)
{
    ensureApplication();
    Scene<View> scene(int(state.range(0)), withCards);
    if (zoomed)
        scene.zoomWithLens();
    scene.paint();
    int step = 0;
    for (auto _ : state) {
        // A pan moves the picture and the overlay with it, so the fields are drawn afresh.
        if (panning) {
            scene.view.zoomed = true;
            scene.view.offset += QPointF((++step & 1) ? 1 : -1, 0);
        }
        scene.paint();
    }
}

struct PlainQuadView : orvik::QuadView {
    PlainQuadView() : QuadView(2, true, false) {}
    using QuadView::lens;
    using QuadView::lensPos;
};

struct OverlayView : LutView {
    using LutView::lens;
    using LutView::lensPos;
};

void BM_QuadView(benchmark::State& state)
{
    paintLoop<PlainQuadView>(state, false, false);
}
void BM_LutView(benchmark::State& state)
{
    paintLoop<OverlayView>(state, true, false);
}
void BM_QuadViewZoomedWithLens(benchmark::State& state)
{
    paintLoop<PlainQuadView>(state, false, true);
}
void BM_LutViewZoomedWithLens(benchmark::State& state)
{
    paintLoop<OverlayView>(state, true, true);
}
// Every repaint after the marking, the zoom or the position changed draws the fields again.
void BM_QuadViewPanning(benchmark::State& state)
{
    paintLoop<PlainQuadView>(state, false, false, true);
}
void BM_LutViewPanning(benchmark::State& state)
{
    paintLoop<OverlayView>(state, true, false, true);
}
BENCHMARK(BM_QuadView)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LutView)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadViewZoomedWithLens)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LutViewZoomedWithLens)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadViewPanning)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LutViewPanning)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

} // namespace
