/*
 * Tests LocSpin's number parsing, validation and display, and the style sheet that lightStyle
 * builds for a given scale. parseNum is run with the German C locale active, so it has to read
 * both decimal separators without relying on strtod. The display cases set orvik::g_lang per case:
 * languages 0 and 2 show a comma and 1 shows a point. The typing test drives a shown spin box
 * through real key events. LocSpinInLanguage resets the language after each test so one case's
 * language cannot reach the next test.
 */
#include "app/cardsets/LightStyle.h"
#include "app/cardsets/LocSpin.h"
#include "kit/Style.h"
#include "support/GermanNumbers.h"

#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class LocSpinInLanguage : public ::testing::Test {
protected:
    // Cases set g_lang to other values, and later tests expect language 0.
    void TearDown() override { orvik::g_lang = 0; }
};

// parseNum must accept the whole trimmed text or nothing. "1.000,5" mixes both separators and
// fails, as do "1 000" and "12,5 mm". "1e400" overflows to infinity and fails with "inf" and "nan"
// because only finite numbers count.
TEST(ParseNum, ReadsTheWholeTextWithCommaOrPointAndOnlyFiniteNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } const cases[] = {
        {" 1,5 ", true, 1.5}, {"1.5", true, 1.5},    {"\t-2,25\n", true, -2.25}, {"+5", true, 5},
        {"1e3", true, 1000},  {"0", true, 0},        {"1.000,5", false, 0},      {"", false, 0},
        {"   ", false, 0},    {"abc", false, 0},     {"12abc", false, 0},        {"nan", false, 0},
        {"inf", false, 0},    {"-inf", false, 0},    {"1e400", false, 0},        {"1 000", false, 0},
        {"0x10", false, 0},   {"12,5 mm", false, 0},
    };
    GermanNumbers german;
    ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is not installed (scripts/install-deps.sh)";
    // Under the German locale strtod stops at the point and reads "12.5" as 12. This proves the
    // locale is really in effect, so the point cases below test parseNum itself.
    ASSERT_EQ(std::strtod("12.5", nullptr), 12.0) << "the C library should read German numbers here";
    for (const Case& c : cases) {
        // -77 marks an untouched output: a failed parse must leave out alone, which the second
        // check verifies.
        double out = -77;
        EXPECT_EQ(parseNum(QString::fromLatin1(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : -77) << c.text;
    }
}

// The range is 1 to 1000. A number outside it is Intermediate, not Invalid, whether below it
// ("0,5") or above it ("1000,1"). Partial entries such as "12,", "-" or the bare suffix are
// Intermediate too. Only text that cannot become a number is Invalid.
TEST(LocSpin, ValidatesTypedTextAgainstTheRangeWithEitherSeparator)
{
    LocSpin spin;
    spin.setRange(1, 1000);
    spin.setDecimals(1);
    spin.setSuffix(QStringLiteral(" mm"));
    struct Case {
        const char* text;
        QValidator::State state;
    } const cases[] = {
        {"12,5 mm", QValidator::Acceptable}, {"12.5", QValidator::Acceptable},     {"0,5", QValidator::Intermediate},
        {"abc", QValidator::Invalid},        {"12,", QValidator::Intermediate},    {"12. mm", QValidator::Intermediate},
        {"-", QValidator::Intermediate},     {"+", QValidator::Intermediate},      {" mm", QValidator::Intermediate},
        {"1000", QValidator::Acceptable},    {"1000,1", QValidator::Intermediate},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(spin.validate(text, pos), c.state) << c.text;
        // validate may be handed the text by reference, but it must never rewrite what the user
        // typed.
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << "the text is left as typed";
    }
    EXPECT_EQ(spin.valueFromText(QStringLiteral("12,5 mm")), 12.5);
    // Text that does not parse gives 0 rather than an error.
    EXPECT_EQ(spin.valueFromText(QStringLiteral("abc")), 0);
}

// The value is rounded to the set decimals, and no thousands grouping is added: 12345.25 with one
// decimal shows as "12345,3" in language 0. With no suffix set, the widget's text equals
// textFromValue.
TEST_F(LocSpinInLanguage, ShowsTheValueInTheUiLanguageWithoutGroupSeparators)
{
    struct Case {
        int lang;
        double value;
        const char* shown;
    } const cases[] = {
        {0, 2.5, "2,5"}, {1, 2.5, "2.5"}, {2, 2.5, "2,5"}, {0, 12345.25, "12345,3"}, {1, 1000, "1000.0"},
    };
    for (const Case& c : cases) {
        orvik::g_lang = c.lang;
        LocSpin spin;
        spin.setRange(0, 100000);
        spin.setDecimals(1);
        spin.setValue(c.value);
        EXPECT_EQ(spin.textFromValue(c.value), QString::fromLatin1(c.shown)) << c.lang << " " << c.value;
        EXPECT_EQ(spin.text(), QString::fromLatin1(c.shown)) << c.lang << " " << c.value;
    }
}

TEST_F(LocSpinInLanguage, TypedCommaAndPointBothStoreTheNumberOrKeepTheValueBelowTheRange)
{
    // The German C locale stays active while keys are typed, so a stored 12.5 shows that the
    // widget's parsing ignores it.
    GermanNumbers german;
    ASSERT_TRUE(german.active());
    struct Case {
        int lang;
        const char* typed;
        double value;
        const char* shown;
    } const cases[] = {
        {0, "12,5", 12.5, "12,5 mm"}, {0, "12.5", 12.5, "12,5 mm"}, {1, "12,5", 12.5, "12.5 mm"},
        {1, "12.5", 12.5, "12.5 mm"}, {0, "0.5", 3, "3,0 mm"},      {0, "0,5", 3, "3,0 mm"},
        {1, "0,5", 3, "3.0 mm"},      {1, "0.5", 3, "3.0 mm"},
    };
    for (const Case& c : cases) {
        orvik::g_lang = c.lang;
        LocSpin spin;
        spin.setRange(1, 1000);
        spin.setDecimals(1);
        spin.setSuffix(QStringLiteral(" mm"));
        // 3 is the value a rejected entry must leave behind. Typed "0,5" or "0.5" lies below the
        // minimum of 1, so Return keeps 3 and the text is redrawn as "3,0 mm" or "3.0 mm".
        spin.setValue(3);
        spin.show();
        QLineEdit* edit = spin.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Selecting everything first makes the typed keys replace "3,0 mm" instead of being
        // inserted into it.
        edit->selectAll();
        QTest::keyClicks(&spin, QString::fromLatin1(c.typed));
        QTest::keyClick(&spin, Qt::Key_Return);
        EXPECT_EQ(spin.value(), c.value) << c.lang << " " << c.typed;
        EXPECT_EQ(spin.text(), QString::fromLatin1(c.shown)) << c.lang << " " << c.typed;
    }
}

TEST(LightStyle, FillsEachPlaceholderWithTheTruncatedSize)
{
    const QString half = lightStyle(0.5);
    for (const char* part :
         {"font-size:7px;}", "QLabel#title{font-weight:bold;font-size:8px;}", "border-radius:3px;", "padding:1px 3px;}",
          "QComboBox::drop-down{border:none;width:10px;}",
          "border-left:3px solid rgba(255,255,255,1);border-right:3px solid rgba(255,255,255,1);border-top:4px",
          "padding:1px 6px;}"})
        EXPECT_TRUE(half.contains(QLatin1String(part))) << part;
    // A leftover '%' would mean a placeholder was never filled.
    EXPECT_FALSE(half.contains(QLatin1Char('%')));
    const QString one = lightStyle(1.0);
    EXPECT_TRUE(one.startsWith(QLatin1String("QWidget{color:#111;font-family:'Segoe UI';font-size:15px;}")));
    EXPECT_TRUE(one.endsWith(QLatin1String(
        "QHeaderView::section{background:#ececec;border:none;border-bottom:1px solid #c8c8c8;padding:3px 7px;"
        "font-weight:bold;}")));
    EXPECT_TRUE(one.contains(QLatin1String("border-left:5px solid rgba(255,255,255,1);border-right:5px solid "
                                           "rgba(255,255,255,1);border-top:6px solid #222;}")));
}

} // namespace
