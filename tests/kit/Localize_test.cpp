/*
 * Tests the language switch: unknown texts pass through orvik::L unchanged, setLanguage also
 * switches Qt's own dialog texts, and language numbers map to and from codes. Without a fixture,
 * each test resets g_lang to 0 itself.
 */
#include "kit/Localize.h"
#include "kit/Style.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(Localize, UnknownTextComesBackUnchangedInEveryLanguage)
{
    // Out-of-range values are included, so clamping must not turn an unknown text into something
    // else.
    for (int lang : {0, 1, 2, 5, -3}) {
        orvik::g_lang = lang;
        EXPECT_EQ(orvik::L("No such key in any table"), "No such key in any table") << lang;
    }
    orvik::g_lang = 0;
}

TEST(Localize, SetLanguageSwitchesQtsOwnTextsToo)
{
    const struct {
        int lang;
        const char *cancel, *fileName;
    } cases[] = {{0, "Abbrechen", "Datei&name:"},
                 {2, "Annuler", "&Nom de fichier :"},
                 {0, "Abbrechen", "Datei&name:"},
                 {1, "Cancel", "File &name:"}};
    // Going to French and back to German checks that the earlier translation is replaced, not
    // kept.
    for (const auto& c : cases) {
        orvik::setLanguage(c.lang);
        EXPECT_EQ(orvik::g_lang, c.lang);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << c.lang;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QString::fromUtf8(c.fileName)) << c.lang;
    }
    orvik::g_lang = 0;
}

TEST(Localize, LanguageCodes)
{
    // Numbers are clamped, so -1 gives "de" and 9 gives "fr".
    EXPECT_EQ(orvik::langCode(-1), "de");
    EXPECT_EQ(orvik::langCode(0), "de");
    EXPECT_EQ(orvik::langCode(1), "en");
    EXPECT_EQ(orvik::langCode(9), "fr");

    struct Case {
        const char* code;
        int lang;
    } const cases[] = {{"DE", 0}, {"  de-AT ", 0}, {"deutsch", 0}, {"d", 0},        {"dx", -1}, {"English", 1},
                       {"e", 1},  {"f", 2},        {"frz", 2},     {"français", 2}, {"es", -1}, {"", -1}};
    // Case and surrounding spaces are ignored. Unrecognised or empty codes give -1.
    for (const Case& c : cases)
        EXPECT_EQ(orvik::langFromCode(QString::fromUtf8(c.code)), c.lang) << c.code;
}

} // namespace
