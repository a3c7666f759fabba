// The picture view rebuilt from the menu state: the shown rows' pictures and results on the camera grid, the
// Auto-LUT row's picture with its preview and card quads on the Auto-LUT page.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/cardsets/CardSets.h"
#include "app/view/Preview.h"

namespace {

// The row's result through its LUT, from the row's cache while nothing it depends on changed.
QImage rowResult(Row& r)
{
    const QString key = rowResultKey(r);
    if (key != r.resultKey || r.result.isNull()) {
        r.result = lutImage(r.source, rowLut(r));
        r.resultKey = key;
    }
    return r.result;
}

// The preview's LUT for the Auto-LUT page's lift and gain: a straight line from lift to gain.
tintrel::Lut3D liftGainLut(double lift, double gain)
{
    tintrel::Lut3D lut = tintrel::Lut3D::identity(2);
    for (float& v : lut.data)
        v = float(v * (gain / 100 - lift / 100) + lift / 100);
    return lut;
}

} // namespace

void Session::refreshView()
{
    Menu& m = *menu;
    if (m.autoRow < 0) {
        view.marking = false;
        view.current = -1;
        view.update();
        QList<orvik::Tile> tiles;
        for (const Menu::Shown& s : m.shown) {
            if (s.row < 0 || s.row >= std::min(m.rowCount, Menu::kRows))
                continue;
            Row& r = m.rows[s.row];
            if (s.result) {
                const QImage live = liveResultImage(s.row);
                if (!live.isNull()) {
                    tiles.append({live, kLiveTag + s.row});
                    continue;
                }
            }
            if (r.display.isNull())
                continue;
            if (!s.result)
                tiles.append({r.display, r.display.cacheKey()});
            else
                tiles.append({rowResult(r), r.source.cacheKey() ^ kResultTag});
        }
        view.setTiles(tiles);
        shell.dodge();
        return;
    }

    Row& r = m.rows[m.autoRow];
    QImage shownImage = r.display;
    if (fitReady && fitLut.usable()) {
        const QString key = QStringLiteral("fit|%1|%2").arg(r.source.cacheKey()).arg(fitGeneration);
        if (key != autoCacheKey) {
            autoCache = lutImage(r.source, fitLut);
            autoCacheKey = key;
        }
        if (!autoCache.isNull())
            shownImage = autoCache;
    } else if (m.lift != 0 || m.gain != 100) {
        const QString key =
            QStringLiteral("lg|%1|%2|%3").arg(r.source.cacheKey()).arg(keyNumber(m.lift), keyNumber(m.gain));
        if (key != autoCacheKey) {
            autoCache = lutImage(r.source, liftGainLut(m.lift, m.gain));
            autoCacheKey = key;
        }
        if (!autoCache.isNull())
            shownImage = autoCache;
    }
    view.setTiles({{shownImage, r.display.cacheKey()}});

    view.cards = {};
    if (m.cardSetChoice >= 1 && m.cardSetChoice <= int(g_cardSets.size())) {
        const CardSet& set = g_cardSets[m.cardSetChoice - 1];
        for (size_t i = 0; i < view.cards.size() && i < set.cards.size(); ++i)
            view.cards[i] = set.cards[i];
    }
    view.marking = m.cardSetChoice > 0;
    view.current = m.currentCard;
    view.update();
    shell.dodge();
}
