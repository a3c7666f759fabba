/*
 * Checks the two JSON translation tables against each other and against the source tree, then
 * checks the compiled lookup orvik::L in each language. Tables are read from the source directory.
 * Every row must have non-empty E, D and F columns with the same %N placeholders and line-break
 * count as its key. The E column must equal the key after typographic replacement. Source files
 * are scanned with regular expressions for L("...") calls, and each found text must sit in one of
 * the tables. The language tests change the global orvik::g_lang, and a fixture restores it after
 * each test.
 */
#include "kit/Localize.h"
#include "kit/Style.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every path below is relative to this compile-time source root.
const QString kSourceDir = QStringLiteral(TINTREL_SOURCE_DIR);

// A file that cannot be opened records a non-fatal failure and yields an empty object, so the
// calling test goes on. A parse error or a non-object document also records a failure.
QJsonObject readTable(const QString& relativePath)
{
    QFile file(kSourceDir + "/" + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << relativePath.toStdString();
        return {};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << relativePath.toStdString() << ": " << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject()) << relativePath.toStdString();
    return doc.object();
}

// The English column: the key with its ASCII stand-ins replaced by the typographic signs.
QString typographic(QString text)
{
    return text.replace(" - ", QString::fromUtf8(" – "))
        .replace("...", QString::fromUtf8("…"))
        .replace("Delta E", QString::fromUtf8("ΔE"))
        .replace(" degrees", QString::fromUtf8("°"));
}

QStringList placeholders(const QString& text)
{
    // Static, so the pattern is compiled once. It matches a percent sign followed by one or more
    // digits.
    static const QRegularExpression re(QStringLiteral("%\\d+"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorting lets a translation reorder its placeholders, so "%2 of %1" matches "%1 von %2".
    // Duplicates are kept, so the counts must agree as well.
    found.sort();
    return found;
}

// The body of a C++ string literal as the program sees it.
QString unescape(const QString& body)
{
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash that ends the body has nothing to escape and is copied as is.
        if (body[i] != '\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const QChar c = body[++i];
        text += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
    }
    return text;
}

// Every text passed to L or orvik::L as a string literal, adjacent literals joined (clang-format splits
// long ones).
QSet<QString> literalKeys(const QString& code)
{
    // The \b rejects QL( because Q and L are both word characters, while orvik::L( matches after
    // the colon. The call must hold only quoted literals separated by whitespace up to the closing
    // parenthesis, so L(variable) and L("joined" + x) are not taken.
    static const QRegularExpression call(QStringLiteral(R"re(\bL\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QSet<QString> keys;
    for (auto calls = call.globalMatch(code); calls.hasNext();) {
        QString key;
        // Each literal is unescaped before joining, so a key split over lines becomes one text.
        for (auto parts = literal.globalMatch(calls.next().captured(1)); parts.hasNext();)
            key += unescape(parts.next().captured(1));
        keys.insert(key);
    }
    return keys;
}

QSet<QString> keysInSourceTree()
{
    QSet<QString> keys;
    // The tests folder is not scanned, so the sample calls in this file never reach the tables
    // check.
    for (const char* folder : {"engine", "kit", "runtime", "hostlib", "platform", "app"}) {
        // Recursive, .cpp and .h files only.
        QDirIterator it(kSourceDir + "/" + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that fails to open still contributes an empty read after the failure is
            // recorded.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << it.filePath().toStdString();
            keys.unite(literalKeys(QString::fromUtf8(file.readAll())));
        }
    }
    return keys;
}

// Line a matches through the orvik:: prefix. Line b joins two literals and resolves \n and \" into
// one key. Lines c, d and e must not add keys.
TEST(LocalizeTable, FindsTheKeysTheCodePassesToL)
{
    const QString code = QStringLiteral("a = orvik::L(\"Yes\");\n"
                                        "b = L(\"Line one\\n\"\n    \"\\\"quoted\\\" %1\").arg(x);\n"
                                        "c = QL(\"not a call of L\"); d = L(variable); e = L(\"joined\" + x);\n");
    const QSet<QString> expected = {"Yes", "Line one\n\"quoted\" %1"};
    EXPECT_EQ(literalKeys(code), expected);
}

TEST(LocalizeTable, RowsAreCompleteAndConsistent)
{
    // Both tables are held to the same rules.
    for (const char* path : {"resources/orvik/Localize.json", "resources/loc/Localize.json"}) {
        const QJsonObject table = readTable(path);
        EXPECT_FALSE(table.isEmpty()) << path;
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QString key = it.key();
            const std::string where = std::string(path) + ": " + key.toStdString();
            // Keys are ASCII only; the typographic signs appear only in the columns.
            EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 128; })) << where;
            const QJsonObject row = it.value().toObject();
            EXPECT_EQ(row.value("E").toString(), typographic(key)) << where;
            for (const char* column : {"E", "D", "F"}) {
                const QJsonValue value = row.value(column);
                const QString text = value.toString();
                const std::string cell = where + " [" + column + "]";
                // The value must be a JSON string; a number or missing cell fails even if it
                // converts to text.
                EXPECT_TRUE(value.isString() && !text.isEmpty()) << cell;
                EXPECT_EQ(placeholders(text), placeholders(key)) << cell;
                // The translation must keep the key's line breaks so multi-line layouts stay
                // aligned.
                EXPECT_EQ(text.count('\n'), key.count('\n')) << cell;
                EXPECT_EQ(typographic(text), text) << cell << " holds an ASCII stand-in";
            }
        }
    }
}

// Overlap is symmetric, so checking the kit keys against the app table finds every shared key. A
// key from the code only needs to be in one of the tables.
TEST(LocalizeTable, EveryKeyOfTheCodeIsInExactlyOneTable)
{
    const QJsonObject kit = readTable("resources/orvik/Localize.json");
    const QJsonObject app = readTable("resources/loc/Localize.json");
    for (const QString& key : kit.keys())
        EXPECT_FALSE(app.contains(key)) << "in both tables: " << key.toStdString();
    for (const QString& key : keysInSourceTree())
        EXPECT_TRUE(kit.contains(key) || app.contains(key)) << "missing: " << key.toStdString();
}

// saved is initialised when the fixture is built, before the test body changes g_lang. TearDown
// writes it back so later tests see the original language.
class LocalizeLanguage : public ::testing::Test {
protected:
    void TearDown() override { orvik::g_lang = saved; }
    const int saved = orvik::g_lang;
};

TEST_F(LocalizeLanguage, CompiledTablesTranslate)
{
    struct Row {
        const char* key;
        // The index equals the g_lang value used in the loop below.
        const char* text[3]; // German, English, French
    } const rows[] = {
        {"Yes", {"Ja", "Yes", "Oui"}},
        {"No", {"Nein", "No", "Non"}},
        {"OK", {"OK", "OK", "OK"}},
        {"Cancel", {"Abbrechen", "Cancel", "Annuler"}},
        {"Close", {"Schließen", "Close", "Fermer"}},
        {"Small", {"Klein", "Small", "Petit"}},
        {"Medium", {"Mittel", "Medium", "Moyen"}},
        {"Large", {"Groß", "Large", "Grand"}},
        {"Monitor:", {"Monitor:", "Monitor:", "Écran :"}},
        {"Menu size:", {"Menügröße:", "Menu size:", "Taille du menu :"}},
        {"Language:", {"Sprache:", "Language:", "Langue :"}},
        {"Auto-LUT - Result", {"Auto-LUT – Ergebnis", "Auto-LUT – Result", "Auto-LUT – Résultat"}},
        {"New file ...", {"Neue Datei …", "New file …", "Nouveau fichier …"}},
        {"Camera %1", {"Kamera %1", "Camera %1", "Caméra %1"}},
    };
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        for (const Row& row : rows)
            EXPECT_EQ(orvik::L(row.key), QString::fromUtf8(row.text[lang])) << row.key << " in language " << lang;
    }
}

// A value above the range gives French, the last language (index 2), and a negative one gives
// German (index 0).
TEST_F(LocalizeLanguage, OutOfRangeLanguageIsClamped)
{
    orvik::g_lang = 5;
    EXPECT_EQ(orvik::L("Cancel"), "Annuler");
    orvik::g_lang = -3;
    EXPECT_EQ(orvik::L("Cancel"), "Abbrechen");
}

} // namespace
