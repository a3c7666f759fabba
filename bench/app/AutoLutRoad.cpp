// The Auto-LUT road's two waits in a session, each beside the engine call at its heart, on a 1920 x 1080 still of
// the built-in set's two cards: (a) from the last corner of the second card until the card is measured and the
// levels, badges, warnings and the lift and gain preview are shown, against measureCard alone; (b) from the Auto-LUT
// button until the result panel is shown, against fitAutoLut alone.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/autolut/CardMeasuring.h"
#include "app/autolut/FitRun.h"
#include "app/autolut/ResultPanel.h"
#include "app/cardsets/CardSets.h"
#include "bench/support/Application.h"
#include "engine/AutoLut.h"
#include "runtime/Install.h"
#include "runtime/ToolRuntime.h"
#include "tests/app/support/CardScene.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

const tintrel::Quad kGrey = {tintrel::Pt{350, 250}, tintrel::Pt{900, 280}, tintrel::Pt{880, 630},
                             tintrel::Pt{360, 610}};
const tintrel::Quad kColour = {tintrel::Pt{1025, 325}, tintrel::Pt{1650, 300}, tintrel::Pt{1660, 575},
                               tintrel::Pt{1040, 590}};

orvik::ToolInfo benchInfo(const QTemporaryDir& temp)
{
    orvik::ToolInfo info;
    info.name = QStringLiteral("AutoLutBench%1").arg(QCoreApplication::applicationPid());
    info.version = QStringLiteral("0.6 alpha");
    info.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(temp.path() + QStringLiteral("/LUTs"));
    return info;
}

// A session with the Auto-LUT page of row 0 open on the still, the German built-in set chosen, full correction.
struct Road {
    Road() : runtime((benchsupport::ensureApplication(), benchInfo(temp))), session(runtime)
    {
        Menu& menu = *session.menu;
        const CardSet& set = g_cardSets[0];
        still = scene::render(QSize(1920, 1080), 0.25, {{&set.cards[0], kGrey}, {&set.cards[1], kColour}}, set.zoom,
                              scene::tintedCamera);
        menu.rows[0].source = still;
        menu.rows[0].display = still.convertToFormat(QImage::Format_RGB32);
        menu.correction = 1;
        menu.enterAuto(0);
        QCoreApplication::processEvents();
        for (QComboBox* c : menu.findChildren<QComboBox*>())
            if (c->count() > 1 && c->itemText(0) == QStringLiteral("-"))
                c->setCurrentIndex(1);
        QCoreApplication::processEvents();
        mark(0, kGrey);
        mark(1, kColour);
    }

    void mark(int quad, const tintrel::Quad& corners)
    {
        for (int i = 0; i < 4; ++i)
            bind(quad, i, corners[i]);
    }

    void bind(int quad, int corner, const tintrel::Pt& at)
    {
        LutView& view = session.view;
        view.quads[quad].imageCorners[corner] = QPointF(int(at.x) + 0.5, int(at.y) + 0.5);
        view.quads[quad].bound[corner] = true;
        view.onQuadChanged(quad, view.boundCount(quad));
    }

    void unbind(int quad, int corner)
    {
        session.view.quads[quad].bound[corner] = false;
        session.view.onQuadChanged(quad, session.view.boundCount(quad));
    }

    QTemporaryDir temp;
    orvik::ToolRuntime runtime;
    Session session;
    QImage still;
};

Road& road()
{
    static Road r;
    return r;
}

void BM_LastCorner(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        state.PauseTiming();
        r.unbind(1, 3);
        r.session.autoCacheKey.clear(); // the new levels bring a new preview
        state.ResumeTiming();
        r.bind(1, 3, kColour[3]);
        QCoreApplication::processEvents(); // the menu's re-fit
    }
    if (!r.session.cardMeasured[1])
        state.SkipWithError("the colour card was not measured");
}
BENCHMARK(BM_LastCorner)->Unit(benchmark::kMillisecond);

void BM_MeasureCardAlone(benchmark::State& state)
{
    Road& r = road();
    const std::vector<tintrel::CardSpec> specs = cardSpecsOf(g_cardSets[0]);
    const tintrel::Image16 image = image16(r.still);
    for (auto _ : state)
        benchmark::DoNotOptimize(tintrel::measureCard(image, specs[1], kColour, -1, g_cardSets[0].zoom));
}
BENCHMARK(BM_MeasureCardAlone)->Unit(benchmark::kMillisecond);

void BM_GoToPanel(benchmark::State& state)
{
    Road& r = road();
    for (auto _ : state) {
        state.PauseTiming();
        r.session.resultPanel->hide();
        state.ResumeTiming();
        r.session.runAutoLut();
        QCoreApplication::processEvents(); // shown
    }
    if (!r.session.resultPanel->isVisible())
        state.SkipWithError("no result panel");
}
BENCHMARK(BM_GoToPanel)->Unit(benchmark::kMillisecond);

void BM_FitAlone(benchmark::State& state)
{
    Road& r = road();
    Session& s = r.session;
    const Menu& m = *s.menu;
    const std::vector<int> used = usedCards(s.cardMeasured, s.cardSpecs.size());
    const tintrel::FitInput in = fitInputOf(g_cardSets[0], s.cardSpecs, used, s.cardMeasures, s.cardMeasured,
                                            m.correction, m.lift, m.gain, m.levels.factor);
    for (auto _ : state)
        benchmark::DoNotOptimize(tintrel::fitAutoLut(in));
}
BENCHMARK(BM_FitAlone)->Unit(benchmark::kMillisecond);

} // namespace
