/*
 * Tests reading, writing, loading and saving the card sets file. readCardSets and writeCardSets
 * convert between JSON bytes and CardSet lists. parseCardSets, loadCardSets and saveCardSets work
 * on the global g_cardSets, count g_cardSetUid upwards, and report problems through message boxes
 * that Boxes collects instead of showing. The fixture resets this global state before each test
 * and restores the move function, which some tests replace so that moving a bad file aside fails.
 * Other tests fill a small disk, run without a data folder, kill a saving child process and mutate
 * the seed file, checking that the sets on disk and in memory stay whole.
 */
#include "app/cardsets/CardSetFile.h"
#include "kit/Style.h"
#include "support/Boxes.h"
#include "support/DataFolder.h"
#include "support/Seed.h"
#include "tests/platform/support/SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Environment variable through which SaveIsAtomicWhenKilled hands its data folder to the child
// process.
const char kChildFolder[] = "TINTREL_TEST_CARDSETS_FOLDER";

// The sets as a save writes them: every colour opaque, an invalid one black.
std::vector<CardSet> asStored(std::vector<CardSet> sets)
{
    for (CardSet& s : sets)
        for (CardDef& c : s.cards)
            for (CardField& f : c.fields)
                f.rgb = f.rgb.isValid() ? QColor(f.rgb.rgb()) : QColor(Qt::black);
    return sets;
}

CardSet namedSet(const char* name)
{
    CardSet s;
    s.name = QString::fromLatin1(name);
    s.uid = 7;
    return s;
}

// Each load gives every set a fresh uid, so lists read at different times are compared with every
// uid set to 0.
std::vector<CardSet> withoutUids(std::vector<CardSet> sets)
{
    for (CardSet& s : sets)
        s.uid = 0;
    return sets;
}

class CardSetFile : public ::testing::Test {
protected:
    // g_lang is set so that message texts match the strings the tests expect. The two flags are
    // cleared so that one test's outcome does not carry into the next.
    void SetUp() override
    {
        orvik::g_lang = 1;
        g_cardSets.clear();
        g_cardSetsKeepFile = false;
        g_cardSetsSaveWarned = false;
    }
    void TearDown() override
    {
        orvik::g_lang = 0;
        g_moveCardSetsFile = moveFile;
    }

    // Taken when the fixture is built, before any test replaces g_moveCardSetsFile, so TearDown
    // can put the original function back.
    bool (*const moveFile)(const QString&, const QString&) = g_moveCardSetsFile;

    DataFolder data;
};

// A value is taken only when it has the expected JSON type and range; otherwise the default is
// used. zoom "2" gives 1, card h "9" gives 60, field h true gives 10, pct 97.5 and 1e300 give 50,
// and x "1" gives 0. An unknown colour class, pct 101 and a negative x are kept.
TEST(CardSetRead, TakesOnlyValuesOfTheListedTypeAndDefaultsTheRest)
{
    orvik::g_lang = 1;
    const auto sets = readCardSets(R"({"cardSets": [
        {"name": "A", "zoom": "2", "cards": [{"name": "C", "w": 87.5, "h": "9", "fields": [
            {"name": "F", "color": "Rot", "pct": 97.5, "rgb": "#A0b0C0", "w": 3, "h": true},
            {"color": "lila", "pct": 101, "rgb": "nonsense", "x": -4, "y": 2.25},
            {"pct": 1e300, "rgb": "red", "x": "1"},
            7
        ]}]},
        {"name": 5, "zoom": 2, "cards": []},
        {"zoom": 2.5},
        "no set"
    ]})");
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 4u);
    const CardSet& a = (*sets)[0];
    EXPECT_EQ(a.name, QStringLiteral("A"));
    EXPECT_EQ(a.zoom, 1) << "a string is not a number";
    EXPECT_EQ(a.uid, 0);
    ASSERT_EQ(a.cards.size(), 1u);
    EXPECT_EQ(a.cards[0].w, 87.5);
    EXPECT_EQ(a.cards[0].h, 60);
    const std::vector<CardField>& f = a.cards[0].fields;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].pct, 50) << "not a whole number";
    EXPECT_EQ(f[0].rgb, QColor(0xa0, 0xb0, 0xc0));
    EXPECT_EQ(f[0].x, 0);
    EXPECT_EQ(f[0].y, 0);
    EXPECT_EQ(f[0].w, 3);
    EXPECT_EQ(f[0].h, 10);
    EXPECT_EQ(f[1].name, QString());
    EXPECT_EQ(f[1].color, QStringLiteral("lila")) << "an unknown class is kept";
    EXPECT_EQ(f[1].pct, 101) << "no range check";
    EXPECT_FALSE(f[1].rgb.isValid()) << "a colour text that is no colour is kept as invalid";
    EXPECT_EQ(f[1].x, -4);
    EXPECT_EQ(f[1].y, 2.25);
    EXPECT_EQ(f[2].pct, 50) << "a whole number beyond int";
    EXPECT_EQ(f[2].rgb, QColor(255, 0, 0));
    EXPECT_EQ(f[2].x, 0);
    EXPECT_EQ(f[3], (CardField{.name = {}, .x = 0, .y = 0})) << "an element that is no object reads as an empty object";
    // Sets with an empty cards array, with no cards key, or given as the string "no set" each read
    // as a set holding one default card named "Card 1".
    for (size_t i : {1u, 2u, 3u}) {
        const CardSet& s = (*sets)[i];
        ASSERT_EQ(s.cards.size(), 1u) << i;
        EXPECT_EQ(s.cards[0], newCard(QStringLiteral("Card 1"))) << i;
    }
    // A name of the wrong type reads as empty, and zoom 2.5, which is not a whole number, reads as
    // 1.
    EXPECT_EQ((*sets)[1].name, QString());
    EXPECT_EQ((*sets)[1].zoom, 2);
    EXPECT_EQ((*sets)[2].zoom, 1);
}

// Bytes count as sets only when they parse to a JSON object whose "cardSets" key, spelt with
// exactly that case, holds an array. Other keys are ignored, and anything else, including empty or
// broken input, gives no list at all.
TEST(CardSetRead, OnlyADocumentWithACardSetsArrayHoldsSets)
{
    struct Case {
        const char* bytes;
        int sets; // -1: no sets at all
    } const cases[] = {
        {R"({"cardSets": []})", 0},
        {R"({"cardSets": [{}], "version": 7})", 1},
        {R"({})", -1},
        {R"({"cardsets": []})", -1},
        {R"({"cardSets": {}})", -1},
        {R"({"cardSets": null})", -1},
        {R"({"cardSets": "[]"})", -1},
        {R"([{"cardSets": []}])", -1},
        {R"({"cardSets": [}")", -1},
        {"", -1},
        {"\xef\xbb\xbf{}", -1},
    };
    for (const Case& c : cases) {
        const auto sets = readCardSets(QByteArray(c.bytes));
        EXPECT_EQ(sets ? int(sets->size()) : -1, c.sets) << c.bytes;
    }
}

// The seed holds one chart in three languages. The sets differ only in their names. Every field
// has the German set's class, percentage and geometry and the grey 128, 128, 128, and each field
// name ends in its percentage.
TEST(CardSetRead, SeedHoldsTheThreeLanguagesOfOneChart)
{
    const std::vector<CardSet> sets = seedSets();
    ASSERT_EQ(sets.size(), 3u);
    const char* const langs[] = {"de", "en", "fr"};
    const char* const cardNames[3][2] = {
        {"Grau-Karte", "Farb-Karte"}, {"Grey card", "Colour card"}, {"Carte des gris", "Carte des couleurs"}};
    for (int i = 0; i < 3; ++i) {
        const CardSet& s = sets[size_t(i)];
        EXPECT_EQ(s.name, QString::fromUtf8("datacolor® Spyder Checkr Video - ") + langs[i]);
        EXPECT_EQ(s.zoom, 2);
        ASSERT_EQ(s.cards.size(), 2u);
        EXPECT_EQ(s.cards[0].name, QString::fromUtf8(cardNames[i][0]));
        EXPECT_EQ(s.cards[1].name, QString::fromUtf8(cardNames[i][1]));
        EXPECT_EQ(QSizeF(s.cards[0].w, s.cards[0].h), QSizeF(87, 57));
        EXPECT_EQ(QSizeF(s.cards[1].w, s.cards[1].h), QSizeF(87, 38));
        ASSERT_EQ(s.cards[0].fields.size(), 25u);
        ASSERT_EQ(s.cards[1].fields.size(), 15u);
        for (size_t c = 0; c < 2; ++c)
            for (size_t k = 0; k < s.cards[c].fields.size(); ++k) {
                const CardField& f = s.cards[c].fields[k];
                const CardField& de = sets[0].cards[c].fields[k];
                EXPECT_TRUE(kFieldColors.contains(f.color)) << f.color.toStdString();
                EXPECT_EQ(f.rgb, QColor(0x80, 0x80, 0x80));
                EXPECT_TRUE(f.name.endsWith(QStringLiteral(" %1").arg(f.pct))) << f.name.toStdString();
                EXPECT_EQ(std::tie(f.color, f.pct, f.x, f.y, f.w, f.h),
                          std::tie(de.color, de.pct, de.x, de.y, de.w, de.h))
                    << langs[i] << " card " << c << " field " << k;
            }
    }
    // Spot checks of single fields by index in each language.
    const CardField& grey = sets[0].cards[1].fields[7];
    EXPECT_EQ(grey.name, QStringLiteral("Grau 50"));
    EXPECT_EQ(grey.w, 24.2);
    EXPECT_EQ(sets[1].cards[1].fields[4].name, QStringLiteral("Green 100"));
    EXPECT_EQ(sets[2].cards[0].fields[10].name, QStringLiteral("Noir 5"));
    EXPECT_EQ(sets[0].cards[1].fields[4].color, QString::fromUtf8("Gr\xc3\xbcn")) << "precomposed";
    // With both cards marked as measured, the two calls differ only in their second argument: 0 is
    // answered true and 1 false.
    const bool measured[2] = {true, true};
    EXPECT_TRUE(cardUsedInMode(sets[0], 0, 0, measured)) << "the grey card holds only grey fields";
    EXPECT_FALSE(cardUsedInMode(sets[0], 1, 0, measured));
}

// Writing emits every key, even when it holds a default value, plus a top-level version of 1; the
// uid is not written. Colours become lower-case #rrggbb, an invalid one #000000. Whole numbers
// such as pct and zoom are written without a fraction, and the text is indented.
TEST(CardSetWrite, WritesEveryKeyWithIntegersAndLowerCaseColours)
{
    CardSet s;
    s.name = QStringLiteral("S");
    s.zoom = 2;
    s.uid = 42;
    CardDef c;
    c.name = QStringLiteral("C");
    c.w = 87.25;
    CardField f;
    f.rgb = QColor(0xAB, 0xCD, 0xEF);
    CardField invalid;
    invalid.rgb = QColor();
    c.fields = {f, invalid};
    s.cards = {c};
    const QByteArray bytes = writeCardSets({s});
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.keys(), QStringList({"cardSets", "version"}));
    EXPECT_EQ(root.value("version").toInt(), 1);
    const QJsonObject set = root.value("cardSets").toArray().at(0).toObject();
    EXPECT_EQ(set.keys(), QStringList({"cards", "name", "zoom"})) << "the uid is not stored";
    const QJsonObject card = set.value("cards").toArray().at(0).toObject();
    EXPECT_EQ(card.keys(), QStringList({"fields", "h", "name", "w"}));
    EXPECT_EQ(card.value("w").toDouble(), 87.25);
    const QJsonArray fields = card.value("fields").toArray();
    EXPECT_EQ(fields.at(0).toObject().keys(), QStringList({"color", "h", "name", "pct", "rgb", "w", "x", "y"}));
    EXPECT_EQ(fields.at(0).toObject().value("rgb").toString(), QStringLiteral("#abcdef"));
    EXPECT_EQ(fields.at(1).toObject().value("rgb").toString(), QStringLiteral("#000000"));
    EXPECT_TRUE(bytes.contains("\"pct\": 50,")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\"zoom\": 2\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\n    ")) << "indented";
}

// With no file, loading fails quietly: the data folder is created but stays empty, no box appears,
// and cardSetsPath already names the file a save would write.
TEST_F(CardSetFile, StartWithoutAFileCreatesTheFolderButNoFile)
{
    Boxes boxes;
    EXPECT_FALSE(loadCardSets());
    EXPECT_TRUE(QFileInfo(data.dir()).isDir());
    EXPECT_EQ(data.entries(), QStringList());
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(cardSetsPath(), QFileInfo(data.file()).absoluteFilePath());
}

// Each successful load numbers its sets from the counter onwards. Three sets loaded twice get
// before + 1 to + 3, then before + 4 to + 6, while their contents stay equal to the seed.
TEST_F(CardSetFile, LoadsAnEmptyListAndCountsUidsOnAcrossReads)
{
    data.write(R"({"cardSets": []})");
    EXPECT_TRUE(loadCardSets());
    EXPECT_TRUE(g_cardSets.empty());

    data.write(writeCardSets(seedSets()));
    const int before = g_cardSetUid;
    ASSERT_TRUE(loadCardSets());
    ASSERT_EQ(g_cardSets.size(), 3u);
    const std::vector<CardSet> first = g_cardSets;
    ASSERT_TRUE(loadCardSets());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first[size_t(i)].uid, before + 1 + i);
        EXPECT_EQ(g_cardSets[size_t(i)].uid, before + 4 + i);
    }
    EXPECT_EQ(withoutUids(g_cardSets), withoutUids(first));
    EXPECT_EQ(withoutUids(first), seedSets());
}

// A failed parseCardSets moves neither the list nor the uid counter.
TEST_F(CardSetFile, ParseFailureLeavesTheListAsItWas)
{
    ASSERT_TRUE(parseCardSets(seedBytes()));
    const std::vector<CardSet> before = g_cardSets;
    const int uid = g_cardSetUid;
    for (const char* bytes : {"{}", "{\"cardSets\": 3}", "[]", "garbage"}) {
        EXPECT_FALSE(parseCardSets(bytes)) << bytes;
        EXPECT_EQ(g_cardSets, before) << bytes;
    }
    EXPECT_EQ(g_cardSetUid, uid);
}

// Each case gets its own data folder. An unreadable CardSets.json is renamed to
// CardSets.unreadable.json, or to -2, -3 and so on when those names exist, and keeps its bytes.
// One warning box without a parent names both paths, and the list in memory still holds one set.
TEST_F(CardSetFile, AnUnreadableFileIsMovedAsideUnderTheFirstFreeNameWithAWarning)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool folder; // a folder of that name: the file cannot be opened
        QStringList taken;
        const char* aside;
    } const cases[] = {
        {"broken JSON", "{\"cardSets\": [", false, {}, "CardSets.unreadable.json"},
        {"no key", "{\"sets\": []}", false, {}, "CardSets.unreadable.json"},
        {"cardSets not an array", "{\"cardSets\": {\"name\": \"x\"}}", false, {}, "CardSets.unreadable.json"},
        {"not an object", "[1, 2]", false, {}, "CardSets.unreadable.json"},
        {"empty file", "", false, {}, "CardSets.unreadable.json"},
        {"a folder", "", true, {}, "CardSets.unreadable.json"},
        {"first name taken", "{", false, {"CardSets.unreadable.json"}, "CardSets.unreadable-2.json"},
        {"two names taken",
         "{",
         false,
         {"CardSets.unreadable.json", "CardSets.unreadable-2.json"},
         "CardSets.unreadable-3.json"},
    };
    for (const Case& c : cases) {
        DataFolder own;
        // mkpath at the file's own path puts a folder there, which is moved aside like a file.
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(own.file()));
        else
            own.write(c.bytes);
        for (const QString& t : c.taken) {
            QFile f(own.dir() + "/" + t);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        g_cardSets = {namedSet("kept")};
        Boxes boxes;
        EXPECT_FALSE(loadCardSets()) << c.name;
        EXPECT_EQ(g_cardSets.size(), 1u) << c.name;
        QStringList expected = c.taken;
        expected << QString::fromLatin1(c.aside);
        expected.sort();
        EXPECT_EQ(own.entries(), expected) << c.name;
        if (!c.folder) {
            EXPECT_EQ(own.read(QString::fromLatin1(c.aside)), c.bytes) << c.name;
        }
        ASSERT_EQ(boxes.seen.size(), 1u) << c.name;
        const Boxes::Seen& box = boxes.seen[0];
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, QStringLiteral("Tintrel"));
        EXPECT_FALSE(box.hasParent);
        EXPECT_EQ(box.text, QStringLiteral("CardSets.json could not be read:\n%1\nIt was kept as %2; Tintrel starts "
                                           "with the supplied card set.")
                                .arg(QFileInfo(own.file()).absoluteFilePath(),
                                     QFileInfo(own.dir() + "/" + c.aside).absoluteFilePath()))
            << c.name;
        // The move aside worked, so later saves may write the file again.
        EXPECT_FALSE(g_cardSetsKeepFile);
    }
}

// Put in place of g_moveCardSetsFile so that every move aside fails.
bool refuseMove(const QString&, const QString&)
{
    return false;
}

// When the bad file cannot be moved, loading sets g_cardSetsKeepFile and the warning says the file
// is left alone. Every save after that writes nothing and shows no further box, so the original
// bytes stay the only file.
TEST_F(CardSetFile, AFileThatCannotBeMovedIsKeptAndNeverWrittenInThisRun)
{
    data.write("{\"cardSets\": 1}");
    g_moveCardSetsFile = refuseMove;
    Boxes boxes;
    EXPECT_FALSE(loadCardSets());
    EXPECT_TRUE(g_cardSetsKeepFile);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("CardSets.json could not be read:\n%1\nTintrel starts with the "
                                                 "supplied card set and does not overwrite the file in this run.")
                                      .arg(QFileInfo(data.file()).absoluteFilePath()));
    ASSERT_TRUE(parseCardSets(seedBytes()));
    saveCardSets();
    saveCardSets();
    EXPECT_EQ(data.read(), QByteArray("{\"cardSets\": 1}"));
    EXPECT_EQ(data.entries(), QStringList({"CardSets.json"}));
    EXPECT_EQ(boxes.seen.size(), 1u) << "saving stays silent";
}

// A changed colour class, colour and card width survive a save and a load. The save leaves only
// CardSets.json behind, and no box appears.
TEST_F(CardSetFile, SaveWritesWhatLoadReads)
{
    Boxes boxes;
    ASSERT_FALSE(loadCardSets());
    ASSERT_TRUE(parseCardSets(seedBytes()));
    g_cardSets[1].cards[0].fields[3].color = QStringLiteral("RGB");
    g_cardSets[1].cards[0].fields[3].rgb = QColor(1, 2, 254);
    g_cardSets[2].cards[1].w = 87.25;
    const std::vector<CardSet> saved = g_cardSets;
    saveCardSets();
    EXPECT_EQ(data.entries(), QStringList({"CardSets.json"})) << "no save file left behind";
    g_cardSets.clear();
    ASSERT_TRUE(loadCardSets());
    EXPECT_EQ(withoutUids(g_cardSets), withoutUids(saved));
    EXPECT_TRUE(boxes.seen.empty());
}

// A folder at the file's path makes every save fail. The first failure warns, the second stays
// quiet, and the sets in memory keep their change.
TEST_F(CardSetFile, AFailedSaveWarnsOncePerRunAndKeepsTheSets)
{
    ASSERT_TRUE(parseCardSets(seedBytes()));
    ASSERT_TRUE(QDir().mkpath(data.file())); // a folder where the file should go
    const std::vector<CardSet> sets = g_cardSets;
    Boxes boxes;
    saveCardSets();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Tintrel"));
    EXPECT_FALSE(boxes.seen[0].hasParent);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Could not save:\n%1\nIs the folder write-protected? The change only "
                                                 "lasts until the program is closed.")
                                      .arg(QFileInfo(data.file()).absoluteFilePath()));
    g_cardSets.pop_back();
    saveCardSets();
    EXPECT_EQ(boxes.seen.size(), 1u) << "the second failure is silent";
    EXPECT_EQ(g_cardSets.size(), sets.size() - 1);
    EXPECT_TRUE(QFileInfo(data.file()).isDir());
}

// The data folder on a small file system of its own, where writes really fail once it is full.
class CardSetFileOnSmallDisk : public CardSetFile {
protected:
    void SetUp() override
    {
        CardSetFile::SetUp();
        m_disk.emplace(data.dir(), 64);
        testsupport::skipUnlessMounted(*m_disk);
    }

    std::optional<testsupport::SmallDisk> m_disk;
};

// A small file stays in Qt's write buffer until the commit, where a full disk used to go unnoticed and left an
// empty file in place of the sets.
TEST_F(CardSetFileOnSmallDisk, ASaveOnAFullDiskKeepsTheFileAndWarns)
{
    const QByteArray old = writeCardSets({namedSet("Studio")});
    data.write(old);
    ASSERT_TRUE(loadCardSets());
    g_cardSets.push_back(namedSet("Stage"));
    // Takes the remaining space, so the save with a second set cannot be written. The old file
    // must survive byte for byte, no temporary file may remain, and both sets stay in memory.
    ASSERT_TRUE(testsupport::SmallDisk::fill(data.dir() + "/fill"));
    Boxes boxes;
    saveCardSets();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith(QStringLiteral("Could not save:\n"))) << boxes.seen[0].text.toStdString();
    EXPECT_EQ(data.read(), old);
    EXPECT_EQ(data.entries(), QStringList({"CardSets.json", "fill"})) << "no save file left behind";
    EXPECT_EQ(g_cardSets.size(), 2u);
}

TEST_F(CardSetFile, WithoutADataFolderNothingIsReadOrWritten)
{
    // Clearing the tool info leaves no data folder. The current directory moves to an empty
    // temporary one, and BackHome's destructor moves it back even when an ASSERT ends the test
    // early. cardSetsPath is then empty, loading fails, and a save warns with the bare file name
    // but writes nothing into the current directory.
    orvik::setToolInfo({});
    QTemporaryDir cwd;
    const struct BackHome {
        QString old = QDir::currentPath();
        ~BackHome() { QDir::setCurrent(old); }
    } backHome;
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    EXPECT_EQ(cardSetsPath(), QString());
    Boxes boxes;
    EXPECT_FALSE(loadCardSets());
    ASSERT_TRUE(parseCardSets(seedBytes()));
    saveCardSets();
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].text.startsWith(QStringLiteral("Could not save:\nCardSets.json\n")));
    EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(g_cardSets.size(), 3u);
}

// Two different lists for the save race.
std::vector<CardSet> racingList(int which)
{
    std::vector<CardSet> sets = seedSets();
    // List 1 drops a set, renames another and changes one width, so a file holding either list can
    // be told apart from the other.
    if (which == 1) {
        sets.pop_back();
        sets[0].name = QStringLiteral("the other list");
        sets[0].cards[0].fields[0].w = 1.5;
    }
    return sets;
}

// Runs only in a child started by SaveIsAtomicWhenKilled: saves the two lists in turn, one line per save,
// until it is killed.
TEST(CardSetFileChild, DISABLED_SaveInTurn)
{
    // The parent passes an absolute folder, which becomes the data folder relative to
    // orvik::toolRoot. The loop never ends on its own, and each line is flushed so the parent can
    // count finished saves.
    const QString folder = qEnvironmentVariable(kChildFolder);
    ASSERT_FALSE(folder.isEmpty());
    orvik::ToolInfo info;
    info.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(folder);
    orvik::setToolInfo(info);
    for (int i = 0;; ++i) {
        g_cardSets = racingList(i % 2);
        saveCardSets();
        std::printf("saved %d\n", i);
        std::fflush(stdout);
    }
}

TEST_F(CardSetFile, SaveIsAtomicWhenKilled)
{
    const std::vector<CardSet> lists[2] = {racingList(0), racingList(1)};
    ASSERT_NE(lists[0], lists[1]);
    // A fixed seed makes the number of saves waited for in each round the same on every run.
    std::mt19937 random(14);
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFolder, data.dir());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=CardSetFileChild.*"});
        ASSERT_TRUE(child.waitForStarted());
        // The child is killed once 1 to 40 saves have been reported, while it keeps saving. Each
        // wait for output gives up after 20 seconds, and the ASSERT then shows the child's error
        // output.
        const int saves = std::uniform_int_distribution<int>(1, 40)(random);
        int seen = 0;
        while (seen < saves && child.waitForReadyRead(20000))
            while (child.canReadLine())
                seen += child.readLine().startsWith("saved") ? 1 : 0;
        ASSERT_GE(seen, saves) << child.readAllStandardError().constData();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // Whenever the kill came, the file must parse and hold one of the two complete lists.
        const auto found = readCardSets(data.read());
        ASSERT_TRUE(found) << "round " << round;
        EXPECT_TRUE(*found == lists[0] || *found == lists[1]) << "round " << round;
    }
}

// Byte and value mutations of the seed: the reader never crashes, a failed read leaves the list alone, and
// what it reads survives a write and a read unchanged.
TEST_F(CardSetFile, MutatedSeedsReadSafelyAndRoundTrip)
{
    const QByteArray seed = seedBytes();
    const QJsonDocument doc = QJsonDocument::fromJson(seed);
    const QJsonValue swaps[] = {QJsonValue(),
                                QJsonValue(true),
                                QJsonValue(-1e308),
                                QJsonValue(2.5),
                                QJsonValue(QStringLiteral("#12345")),
                                QJsonValue(QJsonArray{1}),
                                QJsonValue(QJsonObject{})};
    const char tokens[][8] = {"{", "}", "[", "]", ",", ":", "\"", "1e999", "-", "null", "\\u00", "\xc3"};
    std::mt19937 random(20261217);
    int read = 0;
    // The 1500 cases cycle through three kinds: up to six random byte changes, removals or token
    // insertions; a cut at a random length; or one JSON value swapped for a value of another type.
    for (int i = 0; i < 1500; ++i) {
        QByteArray bytes = seed;
        const int kind = i % 3;
        if (kind == 0) {
            for (int n = std::uniform_int_distribution<int>(1, 6)(random); n > 0; --n) {
                const int at = std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(random);
                const int what = std::uniform_int_distribution<int>(0, 2)(random);
                if (what == 0)
                    bytes[at] = char(random());
                else if (what == 1)
                    bytes.remove(at, std::uniform_int_distribution<int>(1, 40)(random));
                else
                    bytes.insert(at, tokens[random() % std::size(tokens)]);
            }
        } else if (kind == 1) {
            bytes.truncate(std::uniform_int_distribution<int>(0, int(bytes.size()))(random));
        } else {
            // One value somewhere in the tree replaced by a value of another type.
            QJsonObject root = doc.object();
            QJsonArray sets = root["cardSets"].toArray();
            // s and c are drawn below 3 and 2 because the seed has three sets of two cards each.
            const int s = int(random() % 3);
            QJsonObject set = sets[s].toObject();
            QJsonArray cards = set["cards"].toArray();
            const int c = int(random() % 2);
            QJsonObject card = cards[c].toObject();
            QJsonArray fields = card["fields"].toArray();
            const int f = int(random() % fields.size());
            QJsonObject field = fields[f].toObject();
            const QJsonValue swap = swaps[random() % std::size(swaps)];
            const char* const fieldKeys[] = {"name", "color", "pct", "rgb", "x", "y", "w", "h"};
            switch (random() % 5) {
            case 0:
                field[fieldKeys[random() % 8]] = swap;
                break;
            case 1:
                card[random() % 2 ? "w" : "fields"] = swap;
                break;
            case 2:
                set[random() % 2 ? "zoom" : "cards"] = swap;
                break;
            case 3:
                fields[f] = swap;
                break;
            default:
                sets[s] = swap;
                break;
            }
            // The edited field and set go back into their slots only where the slot still holds an
            // object, so a swap of the whole field or set in cases 3 and 4 is not undone.
            if (fields[f].isObject())
                fields[f] = field;
            card["fields"] = fields;
            cards[c] = card;
            set["cards"] = cards;
            if (sets[s].isObject())
                sets[s] = set;
            root["cardSets"] = sets;
            bytes = QJsonDocument(root).toJson();
        }
        g_cardSets = {namedSet("before")};
        const std::vector<CardSet> before = g_cardSets;
        // A rejected document must leave the list exactly as it was.
        if (!parseCardSets(bytes)) {
            EXPECT_EQ(g_cardSets, before) << "case " << i;
            continue;
        }
        ++read;
        const std::vector<CardSet> sets = withoutUids(g_cardSets);
        // Writing what was read and reading it again must give the first read, except that colours
        // are made opaque and invalid ones black, as asStored does.
        const auto again = readCardSets(writeCardSets(sets));
        ASSERT_TRUE(again) << "case " << i;
        EXPECT_EQ(*again, asStored(sets)) << "case " << i;
    }
    // Guards against mutations so harsh that the round trip would hardly ever be tested.
    EXPECT_GT(read, 500) << "the mutations should leave many documents readable";
}

} // namespace
