/*
 * Checks the functions that turn a fit into the result panel's texts: sgnNum formats signed
 * numbers, resultTable builds one row per reported field plus the not-used list, overall match and
 * headline, and summaryLines builds the lines under the headline. The fixture holds a two-card
 * set, its specs from cardSpecsOf, and a RunFacts that points at both. tableOf wraps reports in a
 * successful FitResult. Tests switch orvik::g_lang between 1 (English) and 0 (German), and
 * TearDown sets it back to 0.
 */
#include "app/autolut/CardMeasuring.h"
#include "app/autolut/ResultTexts.h"
#include "kit/Style.h"

#include <gtest/gtest.h>

namespace {

CardField field(const QString& name, const QString& colour, int pct, QColor rgb = QColor(128, 128, 128))
{
    CardField f;
    f.name = name;
    f.color = colour;
    f.pct = pct;
    f.rgb = rgb;
    return f;
}

// Card 0 "Grey": white, grey, a red bar and a colour of its own; card 1 "Colours": a blue bar.
CardSet testSet()
{
    CardSet set;
    set.name = QStringLiteral("Test");
    CardDef grey;
    grey.name = QStringLiteral("Grey");
    grey.fields = {field(QStringLiteral("Weiß 97"), QStringLiteral("Weiß"), 97),
                   field(QStringLiteral("Grau 50"), QStringLiteral("Grau"), 50),
                   field(QStringLiteral("Rot 75"), QStringLiteral("Rot"), 75),
                   field(QStringLiteral("Haut"), QStringLiteral("RGB"), 100, QColor(200, 100, 50))};
    CardDef colours;
    colours.name = QStringLiteral("Colours");
    colours.fields = {field(QStringLiteral("Blau 100"), QStringLiteral("Blau"), 100)};
    set.cards = {grey, colours};
    return set;
}

// Fields 0 and 1 of card 0 (white and grey) are neutral, and the red bar's percentage is 75. A
// field passes below ΔE 2, and it counts exactly when it was measured.
tintrel::FieldReport report(int card, int fieldIndex, bool measured, double dE = 0)
{
    tintrel::FieldReport r;
    r.card = card;
    r.field = fieldIndex;
    r.neutral = card == 0 && fieldIndex < 2;
    r.pct = card == 0 ? (fieldIndex == 2 ? 75 : 100) : 100;
    r.measured = measured;
    r.dE = dE;
    r.pass = dE < 2;
    r.counted = measured;
    return r;
}

class ResultTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // facts holds pointers to the fixture's own set and specs, so they stay valid for the
        // whole test. usedCards maps the fit's card numbers onto the set's cards; orients 0 adds
        // no orientation line.
        facts.set = &set;
        facts.specs = &specs;
        facts.usedCards = {0, 1};
        facts.orients = {0, 0};
    }
    void TearDown() override { orvik::g_lang = 0; }

    ResultTable tableOf(const std::vector<tintrel::FieldReport>& reports)
    {
        tintrel::FitResult fit;
        fit.ok = true;
        fit.fields = reports;
        return resultTable(fit, facts);
    }

    CardSet set = testSet();
    std::vector<tintrel::CardSpec> specs = cardSpecsOf(set);
    RunFacts facts;
};

TEST(SgnNum, PlusBeforeZeroAndPositiveValuesInTheUiLocale)
{
    struct Case {
        double value;
        const char* en;
        const char* de;
    };
    // One decimal, rounded half away from zero: 0.05 gives +0.1 and −0.05 gives −0.1. Zero and
    // −0.04, which rounds to zero, both get a plus sign. German writes a decimal comma.
    const Case cases[] = {
        {0, "+0.0", "+0,0"},    {-0.04, "+0.0", "+0,0"}, {0.05, "+0.1", "+0,1"},    {-0.05, "-0.1", "-0,1"},
        {1.25, "+1.3", "+1,3"}, {-2.64, "-2.6", "-2,6"}, {12.34, "+12.3", "+12,3"}, {-180, "-180.0", "-180,0"},
    };
    for (const Case& c : cases) {
        orvik::g_lang = 1;
        EXPECT_EQ(sgnNum(c.value, 1), QString::fromUtf8(c.en)) << c.value;
        orvik::g_lang = 0;
        EXPECT_EQ(sgnNum(c.value, 1), QString::fromUtf8(c.de)) << c.value;
    }
}

TEST_F(ResultTextsTest, TargetMeasuredAndDeviationInEnglishAndGerman)
{
    struct Case {
        const char* name;
        tintrel::FieldReport rep;
        double factor;
        bool matched;
        const char* target[2]; // English, German
        const char* measured[2];
        const char* deviation[2];
    };
    // The white field's spread of 0.5 does not show in its deviation, while the grey field's 1.84
    // does, as "RGB 1.8".
    tintrel::FieldReport white = report(0, 0, true, 0.8);
    white.lumaPct = 96.14, white.spreadPct = 0.5;
    tintrel::FieldReport grey = report(0, 1, true, 3);
    grey.lumaPct = 50, grey.spreadPct = 1.84;
    tintrel::FieldReport bar = report(0, 2, true, 2.2);
    bar.satPct = 72.4, bar.hueErr = -1.26;
    // The field's own colour (200, 100, 50) at factor 0.5 becomes target #643219. Measured 1, 0.2,
    // 0 gives 255, 51, 0, which is #ff3300.
    tintrel::FieldReport own = report(0, 3, true, 1.5);
    own.lutRgb[0] = 1, own.lutRgb[1] = 0.2, own.lutRgb[2] = 0;
    tintrel::FieldReport refGrey = report(0, 1, true, 1.1);
    refGrey.spreadPct = 0.74;
    // When matched to a camera, targets and measurements are colours. 0.6·255 = 153 gives #999999
    // and 0.4·255 = 102 gives #666666. The deviation is then the spread, or the hue error for a
    // bar.
    refGrey.lutRgb[0] = refGrey.lutRgb[1] = refGrey.lutRgb[2] = 0.4;
    refGrey.targetRgb[0] = refGrey.targetRgb[1] = refGrey.targetRgb[2] = 0.6;
    tintrel::FieldReport refBar = bar;
    refBar.hueErr = 2.46;
    refBar.lutRgb[0] = 1, refBar.lutRgb[1] = 0, refBar.lutRgb[2] = 0.2;
    refBar.targetRgb[0] = 0.8, refBar.targetRgb[1] = 0.2, refBar.targetRgb[2] = 0;
    const Case cases[] = {
        {"white", white, 1, false, {"97 %", "97 %"}, {"96.1 %", "96,1 %"}, {"-0.9 %", "-0,9 %"}},
        {"grey with a spread, targets at 90 %",
         grey,
         0.9,
         false,
         {"45 %", "45 %"},
         {"50.0 %", "50,0 %"},
         {"+5.0 %  RGB 1.8", "+5,0 %  RGB 1,8"}},
        {"colour bar", bar, 1, false, {"75 %", "75 %"}, {"72.4 %", "72,4 %"}, {"-2.6 % / -1.3°", "-2,6 % / -1,3°"}},
        {"colour bar at 80 %",
         bar,
         0.8,
         false,
         {"60 %", "60 %"},
         {"72.4 %", "72,4 %"},
         {"+12.4 % / -1.3°", "+12,4 % / -1,3°"}},
        {"own colour, targets at half", own, 0.5, false, {"#643219", "#643219"}, {"#ff3300", "#ff3300"}, {"–", "–"}},
        {"grey matched to a camera",
         refGrey,
         1,
         true,
         {"#999999", "#999999"},
         {"#666666", "#666666"},
         {"RGB 0.7", "RGB 0,7"}},
        {"bar matched to a camera",
         refBar,
         1,
         true,
         {"#cc3300", "#cc3300"},
         {"#ff0033", "#ff0033"},
         {"+2.5°", "+2,5°"}},
    };
    for (const Case& c : cases)
        for (const int lang : {1, 0}) {
            orvik::g_lang = lang;
            // Column 0 of each pair is English, column 1 German.
            const int k = lang == 1 ? 0 : 1;
            facts.factor = c.factor;
            facts.matched = c.matched;
            const ResultTable t = tableOf({c.rep});
            ASSERT_EQ(t.rows.size(), 1) << c.name;
            const ResultRow& row = t.rows[0];
            EXPECT_EQ(row.name, set.cards[0].fields[c.rep.field].name) << c.name;
            EXPECT_EQ(row.target, QString::fromUtf8(c.target[k])) << c.name << " in " << lang;
            EXPECT_EQ(row.measured, QString::fromUtf8(c.measured[k])) << c.name << " in " << lang;
            EXPECT_EQ(row.deviation, QString::fromUtf8(c.deviation[k])) << c.name << " in " << lang;
            EXPECT_TRUE(t.notUsed.isEmpty()) << c.name;
        }
}

TEST_F(ResultTextsTest, UnmeasuredFieldsShowWhyAndAreListedAsNotUsed)
{
    struct Case {
        int status;
        const char* en;
        const char* de;
    };
    // Each status has its own reason, except status 0 and status 3, which both read "outside".
    const Case cases[] = {
        {2, "uneven", "ungleichmäßig"}, {1, "too small", "zu klein"},
        {4, "outlier", "Ausreißer"},    {5, "not measured for the reference", "für die Referenz nicht gemessen"},
        {3, "outside", "außerhalb"},    {0, "outside", "außerhalb"},
    };
    for (const Case& c : cases)
        for (const int lang : {1, 0}) {
            orvik::g_lang = lang;
            facts.factor = 0.9;
            tintrel::FieldReport r = report(0, 1, false);
            r.status = c.status;
            const ResultTable t = tableOf({r});
            ASSERT_EQ(t.rows.size(), 1);
            const QString why = QString::fromUtf8(lang == 1 ? c.en : c.de);
            // An unmeasured row still shows its target at the factor: 50 % · 0.9 gives 45 %. It is
            // named with its reason in notUsed, and with no rated row the overall is −1.
            EXPECT_EQ(t.rows[0].target, QStringLiteral("45 %")) << "the target at the factor";
            EXPECT_EQ(t.rows[0].measured, QStringLiteral("–"));
            EXPECT_EQ(t.rows[0].deviation, why) << c.status;
            EXPECT_EQ(t.rows[0].deltaE, QStringLiteral("–"));
            EXPECT_EQ(t.rows[0].state, -1);
            EXPECT_EQ(t.rows[0].match, -1);
            EXPECT_EQ(t.notUsed, QStringList{QStringLiteral("Grau 50 (%1)").arg(why)});
            EXPECT_EQ(t.overall, -1);
        }
}

TEST_F(ResultTextsTest, MatchFromDeltaEAndTheHeadlineFromTheRatedFields)
{
    orvik::g_lang = 1;
    struct Case {
        double dE;
        bool counted;
        int state;
        double match;
    };
    // ΔE 0.3 and 1.0 give match 100, 3.0 gives 50 and 6.0 gives 0. State is 1 below ΔE 2 and 0
    // otherwise, and −1 with match −1 when the field is not counted.
    const Case cases[] = {
        {0.3, true, 1, 100}, {1.0, true, 1, 100}, {3.0, true, 0, 50}, {6.0, true, 0, 0}, {0.5, false, -1, -1}};
    std::vector<tintrel::FieldReport> reports;
    for (const Case& c : cases) {
        tintrel::FieldReport r = report(0, 0, true, c.dE);
        r.counted = c.counted;
        reports.push_back(r);
    }
    const ResultTable t = tableOf(reports);
    ASSERT_EQ(t.rows.size(), 5);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(t.rows[int(i)].state, cases[i].state) << cases[i].dE;
        EXPECT_DOUBLE_EQ(t.rows[int(i)].match, cases[i].match) << cases[i].dE;
    }
    EXPECT_EQ(t.rows[4].deltaE, QStringLiteral("0.5")) << "a field not counted still shows its texts";
    // The overall match is the mean over the counted rows: (100 + 100 + 50 + 0) / 4 = 62.5, which
    // the headline shows as 63.
    EXPECT_DOUBLE_EQ(t.overall, 62.5);
    EXPECT_EQ(t.headline, QStringLiteral("Match: about 63 %.")) << "halves away from zero";
    orvik::g_lang = 0;
    EXPECT_EQ(tableOf(reports).headline, QStringLiteral("Übereinstimmung: etwa 63 %."));
    orvik::g_lang = 1;
    const ResultTable none = tableOf({reports[4]});
    EXPECT_EQ(none.overall, -1);
    EXPECT_EQ(none.headline, QStringLiteral("No rated fields."));
}

TEST_F(ResultTextsTest, ReportsNameTheFieldsOfTheUsedCards)
{
    orvik::g_lang = 1;
    // Kept are card 0 field 3 (Haut) and card 1 field 0 (Blau 100). Dropped are card 2 and card
    // −1, which are not in the set, and field 4 of card 0 and field 1 of card 1, which do not
    // exist.
    const ResultTable both = tableOf({report(0, 3, true), report(1, 0, true), report(2, 0, true), report(0, 4, true),
                                      report(-1, 0, true), report(1, 1, true)});
    ASSERT_EQ(both.rows.size(), 2) << "reports that name no field of the set are left out";
    EXPECT_EQ(both.rows[0].name, QStringLiteral("Haut"));
    EXPECT_EQ(both.rows[1].name, QStringLiteral("Blau 100"));

    // With only card 1 used, the fit's card 0 stands for set card 1, and the fit's card 1 has no
    // card to name.
    facts.usedCards = {1};
    const ResultTable second = tableOf({report(0, 0, true), report(1, 0, true)});
    ASSERT_EQ(second.rows.size(), 1);
    EXPECT_EQ(second.rows[0].name, QStringLiteral("Blau 100")) << "only card 1 measured: the fit's card 0 is card 1";
}

tintrel::FitResult summaryFit()
{
    // The mean after the fit, its maximum and the mean before it. The summary shows them with two
    // decimals: 3.414 as 3.41 and 7.8 as 7.80.
    tintrel::FitResult fit;
    fit.ok = true;
    fit.meanDE = 1.02;
    fit.maxDE = 3.414;
    fit.meanDE0 = 7.8;
    return fit;
}

TEST_F(ResultTextsTest, SummaryLinesInOrder)
{
    orvik::g_lang = 1;
    facts.lift = 2.5;
    facts.gain = 104;
    facts.fullColour = true;
    const QString deltaE =
        QStringLiteral("ΔE 2000: mean 1.02, maximum 3.41 (before: mean 7.80). Lift 2.5 %, gain 104.0 %.");
    // With full colour and nothing else to report, only the ΔE line is produced.
    EXPECT_EQ(summaryLines(summaryFit(), {}, facts), QStringList{deltaE});

    ResultTable table;
    table.notUsed = {QStringLiteral("Grau 50 (uneven)"), QStringLiteral("Rot 75 (outside)")};
    facts.fullColour = false;
    tintrel::FitResult fit = summaryFit();
    fit.outliers = 2;
    fit.unsure = {{0, 1}, {5, 0}};
    fit.clippedColours = {{0, 2}, {1, 0}};
    fit.hueRotated = true;
    fit.hueMean = -7.4;
    facts.orients = {6, 1};
    // Orientation 6 reads as 180° mirrored and 1 as 90°; with the hue test's 4 as 0° mirrored and
    // 3 as 270°, the low two bits give quarter turns and 4 adds mirroring. A hue mean of −7.4
    // gives about 7°, pink, and advice towards yellow.
    EXPECT_EQ(summaryLines(fit, table, facts),
              (QStringList{
                  deltaE,
                  QStringLiteral("Not used (outlined in red in the picture): Grau 50 (uneven), Rot 75 (outside)."),
                  QStringLiteral("Correction: white balance + greyscale only – the colours stay as the camera shows "
                                 "them (colour fields only measured, grey)."),
                  QStringLiteral("Outliers: 2 grey field(s) differ clearly from equal grey levels (gloss or shadow) "
                                 "and were not used."),
                  QStringLiteral("Equal grey levels differ from each other: Grau 50,  – uneven light or gloss on the "
                                 "card?"),
                  QStringLiteral("The camera clips colours (Rot 75, Blau 100): lower the saturation in the camera."),
                  QStringLiteral("All hues are rotated by about 7° (red looks rather pink). If the camera has a hue "
                                 "control: turn it a little towards yellow."),
                  QStringLiteral("Card \"Grey\": corner assignment detected as rotated by 180° and mirrored."),
                  QStringLiteral("Card \"Colours\": corner assignment detected as rotated by 90°."),
              }));
}

TEST_F(ResultTextsTest, HueAndOrientationLines)
{
    orvik::g_lang = 1;
    facts.fullColour = true;
    struct Case {
        double hueMean;
        std::vector<int> orients;
        const char* line;
    };
    const Case cases[] = {
        {7.6,
         {0, 0},
         "All hues are rotated by about 8° (red looks rather orange). If the camera has a hue control: turn it a "
         "little towards magenta/pink."},
        {0, {4, 0}, "Card \"Grey\": corner assignment detected as rotated by 0° and mirrored."},
        {0, {0, 3}, "Card \"Colours\": corner assignment detected as rotated by 270°."},
        {0, {0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        tintrel::FitResult fit = summaryFit();
        // The hue line needs hueRotated; here it is set only for a non-zero mean.
        fit.hueRotated = c.hueMean != 0;
        fit.hueMean = c.hueMean;
        facts.orients = c.orients;
        const QStringList lines = summaryLines(fit, {}, facts);
        if (c.line) {
            // Lines after the ΔE line appear only for a hue rotation or a non-zero orientation. A
            // mean of 7.6 rounds to 8°, and the positive sign gives orange and advice towards
            // magenta/pink.
            ASSERT_EQ(lines.size(), 2) << c.line;
            EXPECT_EQ(lines[1], QString::fromUtf8(c.line));
        } else {
            EXPECT_EQ(lines.size(), 1);
        }
    }
}

TEST_F(ResultTextsTest, BrightnessLinesOnlyForTargetsFromThePicture)
{
    facts.fullColour = true;
    // A pictureWhite of 0 or more means the targets' brightness came from the picture, and only
    // then do the brightness lines appear.
    facts.levels.pictureWhite = 0.9;
    facts.levels.whiteRatio = 0.95;
    struct Case {
        const char* name;
        int lang;
        double factor;
        bool matched;
        QString partnerId;
        double shareFactor;
        QStringList lines;
    };
    // Factor 0.9 gives the "count 90 %" line. A linked partner adds the common-factor line, and
    // its different factor of 0.85 adds the request to calculate it again. At 0.99 no line
    // appears, and none when matched to a camera.
    const Case cases[] = {
        {"from the picture, shared and out of step",
         1,
         0.9,
         false,
         QStringLiteral("CamOverhead"),
         0.85,
         {QStringLiteral("Brightness from the picture: the card targets count 90 % (the brightest parts of the "
                         "picture count as white)."),
          QStringLiteral("Common factor with the linked camera Cam %1 (same card at the same moment)."),
          QStringLiteral("Cam %1 was calculated with 85 % – calculate Cam %1 again so that both cameras get the same "
                         "brightness.")}},
        {"German",
         0,
         0.9,
         false,
         QString(),
         1,
         {QStringLiteral("Helligkeit aus dem Bild: Die Sollwerte der Karte zählen 90 % (die hellsten Bildteile gelten "
                         "als Weiß).")}},
        {"nearly the whole card", 1, 0.99, false, QStringLiteral("CamOverhead"), 0.99, {}},
        {"matched to a camera", 1, 1, true, QStringLiteral("CamOverhead"), 0.5, {}},
    };
    for (const Case& c : cases) {
        orvik::g_lang = c.lang;
        facts.factor = c.factor;
        facts.matched = c.matched;
        facts.partnerId = c.partnerId;
        facts.partner = QStringLiteral("Cam %1"); // a name that looks like a placeholder stays as it is
        facts.partnerShareFactor = c.shareFactor;
        QStringList lines = summaryLines(summaryFit(), {}, facts);
        // The first line is always the ΔE line; a match to a camera adds the target line after it.
        lines.removeFirst();
        if (c.matched)
            lines.removeFirst(); // the target line
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    facts.levels.pictureWhite = -1;
    facts.factor = 0.5;
    facts.matched = false;
    EXPECT_EQ(summaryLines(summaryFit(), {}, facts).size(), 1) << "no picture white, no brightness lines";
}

TEST_F(ResultTextsTest, TargetLineNamesTheCameraMatchedTo)
{
    orvik::g_lang = 1;
    facts.fullColour = true;
    facts.matched = true;
    facts.reference = QStringLiteral("Cam 2");
    // The target line follows the ΔE line and names facts.reference, with the ΔE 2 limit.
    const QStringList lines = summaryLines(summaryFit(), {}, facts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1],
              QStringLiteral("Target: match to Cam 2 – as Cam 2 shows the same card with its LUT (limit ΔE 2)."));
}

} // namespace
