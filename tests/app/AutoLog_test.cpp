/*
 * Checks the plain-text log lines of the Auto-LUT page: logNum formats one number, fitLogLine
 * builds a fit line from a FitResult, a score and RunFacts, and markLogLine describes one marked
 * card with its white fields, levels and menu warnings. The tests compare whole strings or their
 * start and end, so any change of wording, order or decimals shows up here.
 */
#include "app/autolut/AutoLog.h"
#include "kit/Style.h"

#include <gtest/gtest.h>

namespace {

// The log goes to the host in one form, whatever the UI language.
class AutoLogTest : public ::testing::Test {
protected:
    // g_lang is global; resetting it before each test keeps a language set elsewhere out of the
    // expected strings.
    void SetUp() override { orvik::g_lang = 0; }
};

TEST_F(AutoLogTest, NumbersUseAPoint)
{
    // The second argument is the number of decimals: 1.26 at one decimal rounds to 1.3, and
    // -0.0456 at three becomes -0.046 with its sign.
    EXPECT_EQ(logNum(1.26, 1), QStringLiteral("1.3"));
    EXPECT_EQ(logNum(-0.0456, 3), QStringLiteral("-0.046"));
    EXPECT_EQ(logNum(1234567.5, 1), QStringLiteral("1234567.5")) << "no group separator";
}

tintrel::FitResult loggedFit()
{
    // Fixed values whose rounding the expected line shows: 1.234 becomes 1.23, 3.456 becomes 3.46,
    // and the matrix prints at three decimals as [m0 m1; m2 m3].
    tintrel::FitResult fit;
    fit.ok = true;
    fit.meanDE = 1.234, fit.maxDE = 3.456, fit.meanDE0 = 7.891;
    fit.counted = 30, fit.failed = 2;
    fit.matrix[0] = 1.0123, fit.matrix[1] = -0.0456, fit.matrix[2] = 0.0789, fit.matrix[3] = 0.9876;
    fit.outliers = 1;
    // Two unsure entries and one clipped colour appear as "disagree 2" and "clipped 1".
    fit.unsure = {{0, 1}, {0, 2}};
    fit.clippedColours = {{1, 0}};
    fit.hueMean = -3.26, fit.hueStd = 1.04, fit.hueRotated = true;
    return fit;
}

TEST_F(AutoLogTest, FitLineFromThePictureWithALinkedCamera)
{
    RunFacts facts;
    // Gain 104 prints as "104.0", the whites as percentages 81.2 and 93.5, factor 0.87 as x0.870,
    // and blackCast ends the line with "veil".
    facts.lift = 2.5, facts.gain = 104;
    facts.levels.cardWhite = 0.8123, facts.levels.pictureWhite = 0.9351, facts.levels.blackCast = true;
    facts.factor = 0.87;
    facts.partnerId = QStringLiteral("CamDroid");
    EXPECT_EQ(
        fitLogLine(loggedFit(), 83.27, facts),
        QStringLiteral("Tintrel: Auto-LUT fit (grey only): dE2000 mean 1.23 max 3.46 (before 7.89), 30 fields, 2 "
                       "outside, lift 2.5 gain 104.0, chroma [1.012 -0.046; 0.079 0.988]; outliers 1, disagree 2, "
                       "clipped 1, hue mean -3.3 spread 1.0 (hint); score 83.3 %; brightness from picture, card "
                       "white 81.2 %, picture 93.5 %, targets x0.870 (linked CamDroid), veil"));
}

TEST_F(AutoLogTest, FitLineMatchedToACameraCountsFromTheCard)
{
    RunFacts facts;
    facts.fullColour = true;
    facts.matched = true;
    facts.referenceId = QStringLiteral("CamB");
    facts.levels.cardWhite = 0.9, facts.levels.pictureWhite = 0.95;
    facts.partnerId = QStringLiteral("CamDroid");
    tintrel::FitResult fit = loggedFit();
    fit.hueRotated = false;
    // A score of -1 prints as "-1.0 %". With matched set, brightness comes from the card and no
    // partner is named although partnerId is set; the unset factor prints as x1.000.
    const QString line = fitLogLine(fit, -1, facts);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Tintrel: Auto-LUT fit (full, match CamB): "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("spread 1.0; score -1.0 %;"))) << line.toStdString();
    EXPECT_TRUE(
        line.endsWith(QStringLiteral("; brightness from card, card white 90.0 %, picture 95.0 %, targets x1.000")))
        << line.toStdString();
    // Without matching, a negative pictureWhite also selects "from card" and still prints as
    // "-100.0 %".
    facts.matched = false;
    facts.levels.pictureWhite = -1;
    EXPECT_TRUE(fitLogLine(fit, -1, facts)
                    .endsWith(QStringLiteral("from card, card white 90.0 %, picture -100.0 %, "
                                             "targets x1.000")));
}

TEST_F(AutoLogTest, MarkLineListsTheWhiteFieldsAndTheMenuWarnings)
{
    // Four white fields and one grey, but only four measurements: the grey field is left out and
    // the fifth field has no value to list.
    tintrel::CardSpec spec;
    const tintrel::FieldKind kinds[] = {tintrel::FieldKind::White, tintrel::FieldKind::Grey, tintrel::FieldKind::White,
                                        tintrel::FieldKind::White, tintrel::FieldKind::White};
    for (const tintrel::FieldKind k : kinds) {
        tintrel::FieldSpec f;
        f.kind = k;
        spec.fields.push_back(f);
    }
    tintrel::CardMeasure m;
    m.found = true;
    m.fields.resize(4); // the last white field has no measurement
    m.fields[0].ok = true, m.fields[0].r = m.fields[0].g = m.fields[0].b = 0.9;
    m.fields[1].ok = true;
    // A field whose status is not ok prints its status number in brackets; the Uneven one also
    // counts as "uneven 1".
    m.fields[2].status = tintrel::FieldMeasure::Uneven, m.fields[2].r = m.fields[2].g = m.fields[2].b = 0.95;
    m.fields[3].status = tintrel::FieldMeasure::Outside;
    tintrel::LevelResult levels;
    levels.cardWhite = 0.9, levels.cardBlack = 0.051;
    // Card index 1 prints as "card 2", levels not ok add "(not valid)", and the newline-separated
    // warnings are joined with " | ".
    EXPECT_EQ(
        markLogLine(QStringLiteral("CamMain"), 1, spec, m, levels, QStringLiteral("Overexposed\nBlack clipped")),
        QStringLiteral("Tintrel: CamMain card 2 marked: white fields [90.0, 95.0 (reason 2), 0.0 (reason 3)], "
                       "uneven 1; levels white 90.0 % black 5.1 % picture - (from card) factor 1.000 (not valid); "
                       "menu: Overexposed | Black clipped"));
    // Valid levels show the picture white and the factor at three decimals; an empty warning text
    // prints "-".
    levels.ok = true, levels.pictureWhite = 0.934, levels.factor = 0.9;
    EXPECT_TRUE(markLogLine(QStringLiteral("CamMain"), 0, spec, m, levels, QString())
                    .endsWith(QStringLiteral("picture 93.4 % factor 0.900; menu: -")));
}

} // namespace
