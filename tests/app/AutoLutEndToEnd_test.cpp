// The Auto-LUT road end to end as the operator walks it: a 16-bit still of the built-in set's two cards seen by a
// camera with a known fault is loaded into a row, both cards are marked with the mouse in the picture view, the
// fit runs, its result is taken and saved, and the saved .cube brings the camera's colours back to the cards.

#include "app/autolut/ResultPanel.h"
#include "app/luts/LutFiles.h"
#include "engine/AutoLut.h"
#include "kit/IconButton.h"
#include "support/CardScene.h"
#include "support/Workflow.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// The camera: chroma turned by 8 degrees and scaled by 0.85, then a gain and a gamma per channel.
scene::Rgb camera(const scene::Rgb& in)
{
    const double a = 8 * std::numbers::pi / 180;
    double ycc[3];
    tintrel::rgbToYcc(in.data(), ycc);
    const double cb = ycc[1], cr = ycc[2];
    ycc[1] = 0.85 * (cb * std::cos(a) - cr * std::sin(a));
    ycc[2] = 0.85 * (cb * std::sin(a) + cr * std::cos(a));
    double rgb[3];
    tintrel::yccToRgb(ycc, rgb);
    const double gain[3] = {0.97, 0.92, 0.85};
    const double gamma[3] = {0.92, 1.0, 1.1};
    scene::Rgb out;
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = std::pow(std::clamp(rgb[ch] * gain[ch], 0.0, 1.0), gamma[ch]);
    return out;
}

const tintrel::Quad kGrey = {tintrel::Pt{350, 250}, tintrel::Pt{900, 280}, tintrel::Pt{880, 630},
                             tintrel::Pt{360, 610}};
const tintrel::Quad kColour = {tintrel::Pt{1025, 325}, tintrel::Pt{1650, 300}, tintrel::Pt{1660, 575},
                               tintrel::Pt{1040, 590}};
// Where a new quad's corners stand: a square of a third of the view's height around its middle.
const QPoint kSquare[4] = {{780, 360}, {1140, 360}, {1140, 720}, {780, 720}};

class AutoLutEndToEnd : public WorkflowTest {
protected:
    QPushButton* menuButton(const QString& text)
    {
        for (QPushButton* b : menu().findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    QComboBox* combo(const QString& first)
    {
        for (QComboBox* c : menu().findChildren<QComboBox*>())
            if (c->count() > 0 && c->itemText(0) == first)
                return c;
        ADD_FAILURE() << "no combo starting with " << first.toStdString();
        return nullptr;
    }

    // Drags the new quad's corners onto the card's corners, starting at card corner `first`, clockwise.
    void markCard(const QString& card, const tintrel::Quad& corners, int first)
    {
        QTest::mouseClick(menuButton(card), Qt::LeftButton);
        LutView& view = session->view;
        for (int k = 0; k < 4; ++k) {
            const tintrel::Pt& to = corners[(first + k) % 4];
            const QPoint target(int(to.x), int(to.y));
            QTest::mousePress(&view, Qt::LeftButton, {}, kSquare[k]);
            QTest::mouseMove(&view, (kSquare[k] + target) / 2);
            QTest::mouseMove(&view, target);
            QTest::mouseRelease(&view, Qt::LeftButton, {}, target);
        }
    }
};

TEST_F(AutoLutEndToEnd, MarkFitTakeSaveAndTheCardsComeBack)
{
    ASSERT_GE(g_cardSets.size(), 2u);
    const CardSet& set = g_cardSets[1];
    const QImage still =
        scene::render(QSize(1920, 1080), 0.3, {{&set.cards[0], kGrey}, {&set.cards[1], kColour}}, set.zoom, camera);
    const QString stillPath = at("still.png");
    ASSERT_TRUE(still.save(stillPath));
    {
        Modals dialogs({stillPath});
        menu().loadImage(0);
    }
    ASSERT_FALSE(row(0).source.isNull());
    menu().rebuild();
    ASSERT_EQ(session->view.size(), QSize(1920, 1080)) << "the shell shows the view on the HD screen";

    QTest::mouseClick(row(0).autoButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(menu().autoRow, 0);
    combo("-")->setCurrentIndex(2);
    QApplication::processEvents();
    combo("White balance + greyscale only")->setCurrentIndex(1);
    EXPECT_FALSE(menu().goButton->isEnabled());

    markCard("Grey card", kGrey, 2); // from its bottom-right corner
    markCard("Colour card", kColour, 0);
    ASSERT_EQ(menu().cornerCount, (std::array<int, 2>{4, 4}));
    ASSERT_TRUE(session->cardMeasured[0]);
    ASSERT_TRUE(session->cardMeasured[1]);
    ASSERT_TRUE(menu().goButton->isEnabled());

    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    ResultPanel& panel = *session->resultPanel;
    ASSERT_TRUE(panel.isVisible());
    QStringList texts;
    for (QLabel* l : panel.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Card \"Grey card\": corner assignment detected as rotated by 180°."))
        << texts.join("\n").toStdString();
    const auto headline =
        std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Match: about "); });
    ASSERT_NE(headline, texts.end());
    EXPECT_EQ(texts.count("Grey 50"), 3) << "two on the grey card, one on the colour card";

    QPushButton* use = nullptr;
    for (QPushButton* b : panel.findChildren<QPushButton*>())
        if (b->text() == "Use result")
            use = b;
    ASSERT_NE(use, nullptr);
    QTest::mouseClick(use, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(menu().autoRow, -1);
    ASSERT_TRUE(row(0).autoLut);

    const QString cubePath = at("fitted.cube");
    {
        Modals dialogs({cubePath});
        menu().onSaveLut(0);
    }
    tintrel::Lut3D lut;
    QString error, note;
    ASSERT_TRUE(readLutFile(cubePath, lut, error, note)) << error.toStdString();
    ASSERT_EQ(lut.n, 33);

    double sum = 0, worst = 0;
    int count = 0;
    for (int c = 0; c < 2; ++c) {
        const std::vector<scene::Rgb> truth = scene::fieldColours(set.cards[c], set.zoom);
        for (size_t j = 0; j < truth.size(); ++j) {
            const scene::Rgb seen = camera(truth[j]);
            const float in[3] = {float(seen[0]), float(seen[1]), float(seen[2])};
            float out[3];
            lut.sample(in, out);
            const double corrected[3] = {out[0], out[1], out[2]};
            const double dE = tintrel::deltaE2000(corrected, truth[j].data());
            EXPECT_LE(dE, 1.0) << set.cards[c].fields[j].name.toStdString();
            sum += dE;
            worst = std::max(worst, dE);
            ++count;
        }
    }
    EXPECT_LT(sum / count, 0.5) << "worst " << worst;
    RecordProperty("meanDeltaE", QString::number(sum / count, 'f', 3).toStdString());
    RecordProperty("worstDeltaE", QString::number(worst, 'f', 3).toStdString());
}

} // namespace
