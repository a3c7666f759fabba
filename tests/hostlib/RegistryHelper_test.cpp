/*
 * Tests the registry helper functions against a file-backed store. The fixture points
 * TINTREL_REGISTRY_FILE at a file in a per-test temporary folder and records each line reaching
 * Qt's output. Tests write raw kinds and bytes through platform::RegistryStore and read them with
 * the registry:: calls, or the other way round. TrayIconTest builds entries with an ExecutablePath
 * under one settings key and checks which of them the prune and remove calls delete.
 */
#include "hostlib/RegistryHelper.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace registry = kestrane::registry;
using platform::StoredValue;

// Counts UTF-16 units, with any terminators wanted: utf16(u"abc", 4) gives 8 bytes ending in a
// zero unit.
QByteArray utf16(const char16_t* text, int units)
{
    return QByteArray(reinterpret_cast<const char*>(text), units * 2);
}

// Global because the handler is a plain function and cannot carry state.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}

// Every case gets its own store file; log lines reaching Qt's message output are kept.
class RegistryHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before any store use; each test has its own QTemporaryDir, so no values carry over.
        qputenv("TINTREL_REGISTRY_FILE", (m_dir.path() + "/Registry.json").toLocal8Bit());
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        qunsetenv("TINTREL_REGISTRY_FILE");
    }

    void store(platform::Hive hive, const QString& key, const QString& name, StoredValue::Kind kind,
               const QByteArray& bytes)
    {
        // An ASSERT here returns only from this helper.
        ASSERT_TRUE(platform::RegistryStore().setValue(hive, key, name, {kind, bytes})) << name.toStdString();
    }
    std::optional<StoredValue> stored(const QString& key, const QString& name)
    {
        return platform::RegistryStore().value(platform::Hive::CurrentUser, key, name);
    }
    QString makeFile(const QString& relative)
    {
        const QString path = m_dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // EXPECT rather than ASSERT because the function returns a value; the file is left empty.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    QTemporaryDir m_dir;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(RegistryHelperTest, StringBytesReadAsText)
{
    using K = StoredValue::Kind;
    const struct {
        const char* what;
        K kind;
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"no terminator", K::String, utf16(u"abc", 3), "abc"},
        {"one terminator", K::String, utf16(u"abc", 4), "abc"},
        {"several terminators", K::String, utf16(u"abc\0\0\0", 6), "abc"},
        {"NUL inside", K::String, utf16(u"a\0b\0", 4), QString::fromUtf16(u"a\0b", 3)},
        {"odd byte count", K::String, utf16(u"ab", 2) + 'c', "ab"},
        {"zero bytes", K::String, QByteArray(), QString()},
        {"terminator only", K::String, utf16(u"", 1), QString()},
        {"not Latin-1", K::String, utf16(u"K\u00e4s\u20ac", 5), QString::fromUtf8("K\u00e4s\u20ac")},
        {"expandable, not expanded", K::ExpandString, utf16(u"%HOME%/k", 9), "%HOME%/k"},
        {"a number", K::Dword, QByteArray(4, '\0'), std::nullopt},
        {"another kind", K::Other, utf16(u"abc", 4), std::nullopt},
    };
    for (const auto& c : cases)
        store(platform::Hive::CurrentUser, "Software\\Test", c.what, c.kind, c.bytes);
    for (const auto& c : cases)
        EXPECT_EQ(registry::getString("Software\\Test", c.what), c.text) << c.what;
    // A missing value or key reads as absent and writes nothing to the log.
    EXPECT_FALSE(registry::getString("Software\\Test", "missing"));
    EXPECT_FALSE(registry::getString("Software\\Missing", "no terminator"));
    EXPECT_TRUE(g_messages.isEmpty()) << "a missing value is not worth a log line";
}

TEST_F(RegistryHelperTest, NumbersFitInFourBytes)
{
    using K = StoredValue::Kind;
    const struct {
        const char* what;
        K kind;
        QByteArray bytes;
        std::optional<quint32> number;
    } cases[] = {
        {"four bytes", K::Dword, QByteArray("\x78\x56\x34\x12", 4), 0x12345678u},
        {"two bytes", K::Dword, QByteArray("\x01\x02", 2), 0x0201u},
        {"five bytes", K::Dword, QByteArray(5, '\1'), std::nullopt},
        {"a string", K::String, utf16(u"1", 2), std::nullopt},
    };
    for (const auto& c : cases)
        store(platform::Hive::CurrentUser, "Software\\Test", c.what, c.kind, c.bytes);
    for (const auto& c : cases)
        EXPECT_EQ(registry::getDword("Software\\Test", c.what), c.number) << c.what;
    EXPECT_FALSE(registry::getDword("Software\\Test", "missing"));
}

TEST_F(RegistryHelperTest, WritesCarryOneTerminatorAndFourByteNumbers)
{
    // An empty string is stored as one zero unit, 2 bytes; "/opt/K" as 6 units plus a terminator,
    // 14 bytes; a number as four bytes, low byte first.
    EXPECT_TRUE(registry::setString("Software\\Kestrane", "Empty", ""));
    EXPECT_TRUE(registry::setString("Software\\Kestrane", "InstallPath", "/opt/K"));
    EXPECT_TRUE(registry::setDword("Software\\Kestrane", "Count", 0xA1B2C3D4u));
    EXPECT_EQ(stored("Software\\Kestrane", "Empty")->bytes, QByteArray(2, '\0'));
    EXPECT_EQ(stored("Software\\Kestrane", "InstallPath")->bytes, utf16(u"/opt/K", 7));
    EXPECT_EQ(stored("Software\\Kestrane", "Count")->bytes, QByteArray("\xD4\xC3\xB2\xA1", 4));
    EXPECT_EQ(stored("Software\\Kestrane", "Count")->kind, StoredValue::Kind::Dword);
    EXPECT_EQ(registry::getString("Software\\Kestrane", "Empty"), QString());
    // Key and value names are matched without regard to case.
    EXPECT_EQ(registry::getString("software\\kestrane", "installpath"), QString("/opt/K"));
    EXPECT_EQ(registry::getDword("Software\\Kestrane", "Count"), 0xA1B2C3D4u);
}

TEST_F(RegistryHelperTest, RemovingAValue)
{
    ASSERT_TRUE(registry::setString("Software\\Kestrane", "InstallPath", "x"));
    // removeValue reports true only when a value was actually deleted.
    EXPECT_TRUE(registry::removeValue("Software\\Kestrane", "InstallPath"));
    EXPECT_FALSE(registry::getString("Software\\Kestrane", "InstallPath"));
    EXPECT_FALSE(registry::removeValue("Software\\Kestrane", "InstallPath")) << "already gone";
    EXPECT_FALSE(registry::removeValue("Software\\Missing", "InstallPath")) << "no key";
}

TEST_F(RegistryHelperTest, HivesAndDefaultValues)
{
    using platform::Hive;
    // An empty name addresses a key's default value.
    store(Hive::CurrentUser, "Software\\K", "", StoredValue::Kind::String, utf16(u"user default", 13));
    store(Hive::LocalMachine, "Software\\K", "", StoredValue::Kind::String, utf16(u"machine default", 16));
    store(Hive::ClassesRoot, "Software\\K", "v", StoredValue::Kind::String, utf16(u"class", 6));
    const struct {
        registry::Hive hive;
        const char* name;
        std::optional<QString> text;
    } cases[] = {
        {registry::Hive::CurrentUser, "", "user default"},    {registry::Hive::LocalMachine, "", "machine default"},
        {registry::Hive::ClassesRoot, "v", "class"},          {registry::Hive::ClassesRoot, "", std::nullopt},
        {static_cast<registry::Hive>(7), "", "user default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry::getString(c.hive, "Software\\K", c.name), c.text) << int(c.hive) << " '" << c.name << "'";
}

TEST_F(RegistryHelperTest, AppPathGivesTheFirstRegisteredFile)
{
    using platform::Hive;
    // Each case appends a program name to this key.
    const QString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
    const QString file = makeFile("Programs/Kestrane/bin/Kestrane");
    QString backslashed = file;
    backslashed.replace('/', '\\');
    const auto text = [](const QString& s) {
        // The +1 takes in the string's terminator.
        return utf16(reinterpret_cast<const char16_t*>(s.utf16()), s.size() + 1);
    };
    qputenv("TINTREL_TEST_PROGRAMS", (m_dir.path() + "/Programs").toLocal8Bit());

    // quoted and with backslashes, on the machine
    store(Hive::LocalMachine, key + "Quoted", "", StoredValue::Kind::String, text(" \"" + backslashed + "\" "));
    // a folder on the machine, the file for the user
    store(Hive::LocalMachine, key + "Folder", "", StoredValue::Kind::String, text(m_dir.path() + "/Programs"));
    // The machine's value names a folder, not a file, so the user's value is the one returned.
    store(Hive::CurrentUser, key + "Folder", "", StoredValue::Kind::String, text(file));
    // a missing file on the machine and nothing for the user
    store(Hive::LocalMachine, key + "Gone", "", StoredValue::Kind::String, text(file + ".old"));
    // an environment reference
    store(Hive::CurrentUser, key + "Expanded", "", StoredValue::Kind::ExpandString,
          text("%TINTREL_TEST_PROGRAMS%/Kestrane/bin/Kestrane"));
    // expanded texts of 4095 and 4096 units: only the first fits with its terminator into 4096 units, the
    // second is left unexpanded (and names a file of that very name)
    const QString fits = QString(4095 - file.size(), '/') + file;
    qputenv("TINTREL_TEST_FITS", QByteArray(4095 - file.size(), '/'));
    store(Hive::LocalMachine, key + "Fits", "", StoredValue::Kind::String, text("%TINTREL_TEST_FITS%" + file));
    // The file is created with the unexpanded name. Expanding would give dir + "/" + (4094 - dir
    // size) slashes + "x", 4096 units with no room for a terminator, so the value stays as written
    // and names this existing file.
    const QString unexpanded = makeFile("%TINTREL_TEST_TOO_LONG%x");
    qputenv("TINTREL_TEST_TOO_LONG", QByteArray(4096 - 2 - m_dir.path().size(), '/'));
    store(Hive::LocalMachine, key + "TooLong", "", StoredValue::Kind::String, text(unexpanded));
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"Quoted", file},        {"  Folder ", file}, {"Gone", ""}, {"Expanded", file}, {"Fits", fits},
                 {"TooLong", unexpanded}, {"Unknown", ""},     {"   ", ""},  {"..\\Quoted", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(registry::appPath(c.name), c.path) << "'" << c.name << "'";
    // Unset so that no later test sees these variables.
    for (const char* name : {"TINTREL_TEST_PROGRAMS", "TINTREL_TEST_FITS", "TINTREL_TEST_TOO_LONG"})
        qunsetenv(name);
}

class TrayIconTest : public RegistryHelperTest {
protected:
    const QString kSettings = "Control Panel\\NotifyIconSettings";

    // The path is stored with its terminator, like a string written by the helpers.
    void addEntry(const QString& id, const QString& exePath)
    {
        const QString s = exePath;
        store(platform::Hive::CurrentUser, kSettings + "\\" + id, "ExecutablePath", StoredValue::Kind::String,
              utf16(reinterpret_cast<const char16_t*>(s.utf16()), s.size() + 1));
    }
    QStringList entries() const
    {
        // A missing settings key counts as no entries.
        return platform::RegistryStore().subKeys(platform::Hive::CurrentUser, kSettings).value_or(QStringList());
    }
    bool logged(const QString& text) const
    {
        return std::any_of(g_messages.begin(), g_messages.end(), [&](const QString& m) { return m.contains(text); });
    }
};

TEST_F(TrayIconTest, PruneRemovesOnlyNamedProgramsThatAreGone)
{
    const QString present = makeFile("Old/Kestrane");
    const QString gone = m_dir.path() + "/Old/bin/kestrane";
    // Entries 1 and 5 name the same missing file, with forward and backslashes; 2 is present, 3
    // has another name and 4 is empty.
    addEntry("1", gone);
    addEntry("2", present);
    addEntry("3", m_dir.path() + "/Old/Other");
    addEntry("4", "");
    QString backslashed = gone;
    addEntry("5", backslashed.replace('/', '\\'));

    // An empty name list removes nothing.
    EXPECT_EQ(registry::pruneStaleTrayIconEntries({}), 0);
    EXPECT_EQ(entries().size(), 5);
    // The file name of the missing entries matches "KESTRANE" only ignoring case, so entries 1 and
    // 5 go and the other three stay.
    EXPECT_EQ(registry::pruneStaleTrayIconEntries({"Tintrel", "KESTRANE"}), 2);
    EXPECT_EQ(entries(), (QStringList{"2", "3", "4"}));
    // The log line names the path as the entry stored it.
    EXPECT_TRUE(logged("Removed stale NotifyIconSettings entry for " + gone));
}

TEST_F(TrayIconTest, RemoveForDirTakesProgramsDirectlyInTheFolder)
{
    const QString folder = m_dir.path() + "/Tintrel";
    addEntry("in, present", makeFile("Tintrel/Tintrel"));
    addEntry("in, gone", folder + "/Helper");
    addEntry("below", makeFile("Tintrel/bin/Tintrel"));
    addEntry("beside", makeFile("TintrelOld/Tintrel"));

    // An empty folder name removes nothing.
    EXPECT_EQ(registry::removeTrayIconEntriesForDir(""), 0);
    QString asGiven = m_dir.path() + "/Tintrel/bin/./..//";
    // The given path, with bin/./..// and backslashes, reduces to the Tintrel folder. Both
    // programs directly in it go, present or missing; "below" in a subfolder and "beside" in a
    // folder with the same prefix stay.
    EXPECT_EQ(registry::removeTrayIconEntriesForDir(asGiven.replace('/', '\\')), 2);
    EXPECT_EQ(entries(), (QStringList{"below", "beside"}));
    EXPECT_EQ(registry::removeTrayIconEntriesForDir(m_dir.path() + "/Missing"), 0);
}

// Another program (Kestrane) holds the store while the entry would be removed.
TEST_F(TrayIconTest, AFailedRemovalKeepsTheEntryAndIsLogged)
{
    const QString gone = m_dir.path() + "/Old/Kestrane";
    addEntry("1", gone);
    // Holding the store's lock file makes the deletion fail; the entry is kept and the failure is
    // logged with its code and the lock as the reason.
    QLockFile held(m_dir.path() + "/Registry.json.lock");
    ASSERT_TRUE(held.lock());
    EXPECT_EQ(registry::pruneStaleTrayIconEntries({"Kestrane"}), 0);
    held.unlock();
    EXPECT_EQ(entries(), QStringList{"1"});
    EXPECT_TRUE(logged("RegDeleteTree failed for " + gone + " (0x00000004)"));
    EXPECT_TRUE(logged("locked by another program"));
}

TEST_F(TrayIconTest, WithoutTheSettingsKeyNothingHappens)
{
    // With no settings key, both calls remove nothing and report 0.
    EXPECT_EQ(registry::pruneStaleTrayIconEntries({"Kestrane"}), 0);
    EXPECT_EQ(registry::removeTrayIconEntriesForDir(m_dir.path()), 0);
}

// A damaged store reads as empty, refuses changes, stays as it is, and says why in the log.
TEST_F(RegistryHelperTest, DamagedStoreIsLoggedAndKept)
{
    // A store file that is not valid JSON: reads give nothing, setString and removeValue return
    // false, and the file keeps its exact bytes. A log line names the path and says the store is
    // damaged.
    const QString path = m_dir.path() + "/Registry.json";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ damaged");
    }
    EXPECT_FALSE(registry::getString("Software\\Kestrane", "InstallPath"));
    EXPECT_FALSE(registry::setString("Software\\Kestrane", "InstallPath", "x"));
    EXPECT_FALSE(registry::removeValue("Software\\Kestrane", "InstallPath"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{ damaged"));
    EXPECT_TRUE(std::any_of(g_messages.begin(), g_messages.end(),
                            [&](const QString& m) { return m.contains(path) && m.contains("damaged"); }));
}

} // namespace
