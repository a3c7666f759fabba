#include "app/LutView.h"
#include "kit/Style.h"
#include "kit/support/Pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// A black 192 x 108 picture on the 1920 x 1080 screen: picture pixel (x, y) covers view pixels 10x .. 10x + 9.
QImage blackPicture()
{
    QImage image(192, 108, QImage::Format_RGBA64);
    image.fill(Qt::black);
    return image;
}

// A 100 x 50 mm card with one red field of 20 x 20 mm centred at (25, 25): its measured inner half is
// 20 .. 30 mm on both axes.
CardDef redFieldCard()
{
    CardDef card;
    card.w = 100;
    card.h = 50;
    CardField f;
    f.color = QStringLiteral("Rot");
    f.pct = 100;
    f.x = 25;
    f.y = 25;
    f.w = 20;
    f.h = 20;
    card.fields = {f};
    return card;
}

// The card's rectangle marked on picture pixels 20 .. 120 x 20 .. 70, one picture pixel per mm.
void bindQuad(LutView::Quad& quad, int boundCorners = 4)
{
    const QPointF corners[4] = {{20.5, 20.5}, {120.5, 20.5}, {120.5, 70.5}, {20.5, 70.5}};
    quad.active = true;
    for (int k = 0; k < 4; ++k) {
        quad.imageCorners[k] = corners[k];
        quad.widgetCorners[k] = corners[k] * 10;
        quad.bound[k] = k < boundCorners;
    }
}

class LutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry().height() == 1080)
                view.setGeometry(s->geometry());
        view.setTiles({{blackPicture(), 1}});
        view.marking = true;
        view.show();
        ASSERT_EQ(view.size(), QSize(1920, 1080));
        view.cards[0] = redFieldCard();
        bindQuad(view.quads[0]);
    }

    // The view pixel of a picture point.
    QColor at(QPointF picture)
    {
        const QImage shot = pixels::shot(view);
        EXPECT_DOUBLE_EQ(view.zoom, 10);
        const QPointF w = picture * view.zoom + view.offset;
        return shot.pixelColor(int(w.x()), int(w.y()));
    }

    LutView view;
};

// The red field (217, 0, 0) over black at the fill alpha of the quad's state.
const QColor kSelectedFill(102, 0, 0);
const QColor kPlainFill(43, 0, 0);

TEST_F(LutViewTest, FieldFollowsTheMeasuredOrientation)
{
    struct Case {
        int orient;
        QPointF field, elsewhere; // picture points inside the drawn field and where it would be in the other case
    };
    // Orientation 2 puts card corner 0 on the third marked corner: the card is turned by 180 degrees.
    const Case cases[] = {{0, {45.5, 45.5}, {95.5, 45.5}}, {2, {95.5, 45.5}, {45.5, 45.5}}};
    for (const Case& c : cases) {
        view.orient[0] = c.orient;
        view.current = 0;
        EXPECT_TRUE(pixels::near(at(c.field), kSelectedFill, 3))
            << "orientation " << c.orient << ": " << pixels::text(at(c.field));
        EXPECT_TRUE(pixels::near(at(c.elsewhere), Qt::black, 0)) << "orientation " << c.orient;
    }
}

TEST_F(LutViewTest, FillIsFainterWhenTheQuadIsNotBeingMarked)
{
    view.current = -1;
    EXPECT_TRUE(pixels::near(at({45.5, 45.5}), kPlainFill, 3)) << pixels::text(at({45.5, 45.5}));
}

TEST_F(LutViewTest, BadFieldsAreOutlinedInRed)
{
    view.current = 0;
    // The inner half's left edge lies on view column 405; the 2-pixel outline covers columns 404 and 405.
    const QPointF edge(40.45, 45.5);
    const QColor good = at(edge);
    EXPECT_LT(std::abs(good.red() - good.green()), 40) << pixels::text(good);
    view.badFields[0] = QByteArray(1, 1);
    EXPECT_TRUE(pixels::near(at(edge), orvik::kRed, 3)) << pixels::text(at(edge));
    view.current = -1;
    const QColor faint = at(edge);
    EXPECT_TRUE(pixels::near(faint, QColor(103, 18, 18), 3)) << pixels::text(faint);
}

TEST_F(LutViewTest, NothingIsDrawnWithoutAFullMarkOrACard)
{
    view.current = 0;
    struct Case {
        const char* name;
        std::function<void(LutView&)> change;
    };
    const Case cases[] = {
        {"three corners", [](LutView& v) { bindQuad(v.quads[0], 3); }},
        {"no card", [](LutView& v) { v.cards[0].reset(); }},
        {"a card without fields", [](LutView& v) { v.cards[0]->fields.clear(); }},
        {"all corners on one point",
         [](LutView& v) {
             for (QPointF& c : v.quads[0].imageCorners)
                 c = {30.5, 30.5};
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        view.current = 0;
        c.change(view);
        EXPECT_TRUE(pixels::near(at({45.5, 45.5}), Qt::black, 0)) << c.name;
    }
}

TEST_F(LutViewTest, OnlyTheQuadWithACardGetsAnOverlay)
{
    // A set with a single card: quad 1 is marked at the same place but has nothing to draw.
    view.current = 1;
    view.quads[0].active = false;
    bindQuad(view.quads[1]);
    EXPECT_TRUE(pixels::near(at({45.5, 45.5}), Qt::black, 0));
    view.cards[1] = redFieldCard();
    EXPECT_TRUE(pixels::near(at({45.5, 45.5}), kSelectedFill, 3));
}

} // namespace
