/*
 * Tests a JSON file that stores registry-style values, each found by hive, backslash-separated key
 * path and value name. The fixture points the store at a file in a subfolder that does not exist
 * yet, so every test starts with no file. Cases write with setValue, read back with value and
 * subKeys, and delete with removeValue and removeKey. After each failure they check error().
 * Damaged or unfamiliar file content is written straight to the file with writeFile.
 */
#include "platform/RegistryStore.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::Hive;
using platform::RegistryStore;
using platform::StoredValue;
using platform::StoreError;

// Every case gets its own store file in a temporary folder.
class RegistryStoreTest : public ::testing::Test {
protected:
    // The variable must be set before the first store call, because location() reads it. The sub
    // folder is left missing, so the first write has to create it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.path() + "/sub/Registry.json";
        qputenv("TINTREL_REGISTRY_FILE", m_file.toLocal8Bit());
    }
    // Unset, so later tests fall back to the default location.
    void TearDown() override { qunsetenv("TINTREL_REGISTRY_FILE"); }

    QByteArray fileBytes() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        // The subfolder is made here because SetUp only names the file.
        QDir().mkpath(m_dir.path() + "/sub");
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_file;
    // One store serves every call in a test, so error() and errorText() describe the most recent
    // call.
    RegistryStore m_store;
};

TEST_F(RegistryStoreTest, MissingFileIsAnEmptyStoreAndTheFirstWriteCreatesIt)
{
    // Reading from a missing file fails with NotFound and must not create the file. Only a
    // successful setValue writes it.
    EXPECT_FALSE(m_store.value(Hive::CurrentUser, "Software\\Kestrane", "InstallPath"));
    EXPECT_EQ(m_store.error(), StoreError::NotFound);
    EXPECT_FALSE(QFile::exists(m_file));
    EXPECT_TRUE(
        m_store.setValue(Hive::CurrentUser, "Software\\Kestrane", "InstallPath", {StoredValue::Kind::String, "a"}));
    EXPECT_TRUE(QFile::exists(m_file));
}

TEST_F(RegistryStoreTest, ValuesKeepKindAndBytesUnderTheirHive)
{
    // The bytes include embedded zeros and an empty array. The store has to keep raw bytes of any
    // length. An empty value name and an empty key are valid addresses.
    const struct {
        Hive hive;
        const char* key;
        const char* name;
        StoredValue::Kind kind;
        QByteArray bytes;
    } cases[] = {
        {Hive::CurrentUser, "Software\\Kestrane", "InstallPath", StoredValue::Kind::String, QByteArray("a\0\0\0", 4)},
        {Hive::CurrentUser, "Software\\Kestrane", "", StoredValue::Kind::ExpandString, QByteArray("%\0", 2)},
        {Hive::LocalMachine, "Software\\Kestrane", "InstallPath", StoredValue::Kind::Dword, QByteArray("\1\2\3\4", 4)},
        {Hive::ClassesRoot, "", "root value", StoredValue::Kind::String, QByteArray()},
    };
    // All values are written before any is read, so each write must keep the earlier ones,
    // including those under other hives.
    for (const auto& c : cases)
        ASSERT_TRUE(m_store.setValue(c.hive, c.key, c.name, {c.kind, c.bytes})) << c.name;
    for (const auto& c : cases) {
        const std::optional<StoredValue> v = m_store.value(c.hive, c.key, c.name);
        ASSERT_TRUE(v) << c.name << ": " << m_store.errorText().toStdString();
        EXPECT_EQ(v->kind, c.kind) << c.name;
        EXPECT_EQ(v->bytes, c.bytes) << c.name;
    }
}

TEST_F(RegistryStoreTest, NamesAreComparedWithoutCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(
        m_store.setValue(Hive::CurrentUser, "Software\\Kestrane", "InstallPath", {StoredValue::Kind::String, "1"}));
    // Only the case differs, so this write replaces the value of the first one.
    ASSERT_TRUE(
        m_store.setValue(Hive::CurrentUser, "SOFTWARE\\kestrane", "INSTALLPATH", {StoredValue::Kind::String, "2"}));
    const std::optional<StoredValue> v = m_store.value(Hive::CurrentUser, "software\\KESTRANE", "installpath");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bytes, QByteArray("2"));
    // Key names keep the spelling of the first write, not that of the later write or of the query.
    EXPECT_EQ(m_store.subKeys(Hive::CurrentUser, "software"), QStringList{"Kestrane"});
    EXPECT_EQ(m_store.subKeys(Hive::CurrentUser, ""), QStringList{"Software"});
}

TEST_F(RegistryStoreTest, RemovingValuesAndKeyTrees)
{
    const QString parent = "Control Panel\\NotifyIconSettings";
    for (const char* sub : {"1", "2"})
        ASSERT_TRUE(m_store.setValue(Hive::CurrentUser, parent + "\\" + sub + "\\deeper", "x", {}));
    ASSERT_TRUE(m_store.setValue(Hive::CurrentUser, parent, "v", {}));

    // Removing a key removes its whole tree, deeper levels included.
    EXPECT_TRUE(m_store.removeKey(Hive::CurrentUser, parent + "\\1"));
    EXPECT_EQ(m_store.subKeys(Hive::CurrentUser, parent), QStringList{"2"});
    // A second removal of the same key finds nothing.
    EXPECT_FALSE(m_store.removeKey(Hive::CurrentUser, parent + "\\1"));
    EXPECT_EQ(m_store.error(), StoreError::NotFound);
    // A missing key gives no list at all, which differs from an empty list.
    EXPECT_FALSE(m_store.subKeys(Hive::CurrentUser, parent + "\\1"));

    // Value names match without case, so "V" removes "v" and the second attempt finds nothing.
    EXPECT_TRUE(m_store.removeValue(Hive::CurrentUser, parent, "V"));
    EXPECT_FALSE(m_store.removeValue(Hive::CurrentUser, parent, "v"));
    EXPECT_EQ(m_store.error(), StoreError::NotFound);
    EXPECT_FALSE(m_store.removeValue(Hive::CurrentUser, "No\\Such\\Key", "v"));
}

TEST_F(RegistryStoreTest, EmptyKeyComponentsAreRefused)
{
    // A leading, a trailing and a doubled backslash each make an empty key component.
    for (const char* key : {"\\Software", "Software\\", "Software\\\\Kestrane"}) {
        EXPECT_FALSE(m_store.setValue(Hive::CurrentUser, key, "v", {})) << key;
        EXPECT_EQ(m_store.error(), StoreError::BadName) << key;
        EXPECT_FALSE(m_store.value(Hive::CurrentUser, key, "v")) << key;
    }
    // An empty key names the hive itself, which cannot be removed.
    EXPECT_FALSE(m_store.removeKey(Hive::CurrentUser, "")) << "the hive itself";
    // None of the refused calls may create the file.
    EXPECT_FALSE(QFile::exists(m_file));
}

// A damaged store is reported and never replaced, so nothing in it is lost.
TEST_F(RegistryStoreTest, DamagedFileIsLeftAlone)
{
    // Cut-off JSON, a root that is not an object, a key that is not an object, and a key name that
    // holds a backslash.
    const QByteArray damaged[] = {
        "{\"HKEY_CURRENT_USER\": {\"keys\": ",
        "[1, 2]",
        "{\"HKEY_CURRENT_USER\": {\"keys\": {\"Software\": 5}}}",
        "{\"HKEY_CURRENT_USER\": {\"keys\": {\"a\\\\b\": {}}}}",
    };
    for (const QByteArray& bytes : damaged) {
        writeFile(bytes);
        EXPECT_FALSE(m_store.value(Hive::CurrentUser, "Software", "v")) << bytes.constData();
        EXPECT_EQ(m_store.error(), StoreError::Unreadable) << bytes.constData();
        // The error text names the file, so it can be found and repaired by hand.
        EXPECT_TRUE(m_store.errorText().contains(m_file)) << m_store.errorText().toStdString();
        // Writes are refused too, so the damaged file is never overwritten.
        EXPECT_FALSE(m_store.setValue(Hive::CurrentUser, "Software", "v", {})) << bytes.constData();
        EXPECT_EQ(m_store.error(), StoreError::Unreadable) << bytes.constData();
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(RegistryStoreTest, ContentItDoesNotKnowSurvivesAChange)
{
    // The file holds an unknown top-level member, plus values whose type or data the store does
    // not map to one of its kinds.
    writeFile(R"({"comment": "kept", "HKEY_CURRENT_USER": {"keys": {"A": {"values": {
        "blob": {"type": "binary", "data": "00ff"}, "odd": {"type": "string", "data": "xyz"}}}}}})");
    ASSERT_TRUE(m_store.setValue(Hive::CurrentUser, "A", "new", {StoredValue::Kind::Dword, "\0\0\0\0"}));
    const QJsonObject root = QJsonDocument::fromJson(fileBytes()).object();
    EXPECT_EQ(root.value("comment").toString(), "kept");
    const std::optional<StoredValue> blob = m_store.value(Hive::CurrentUser, "A", "blob");
    ASSERT_TRUE(blob);
    // A binary value comes back as Other, with its hex data decoded: "00ff" becomes the two bytes
    // 0x00 and 0xFF.
    EXPECT_EQ(blob->kind, StoredValue::Kind::Other);
    EXPECT_EQ(blob->bytes, QByteArray("\0\xff", 2));
    const std::optional<StoredValue> odd = m_store.value(Hive::CurrentUser, "A", "odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->kind, StoredValue::Kind::Other) << "data that is not hex is not a string";
}

TEST_F(RegistryStoreTest, LocationComesFromTheVariableOrTheConfigFolder)
{
    // The absolute path set in SetUp is used as it stands.
    EXPECT_EQ(RegistryStore::location(), m_file);
    qputenv("TINTREL_REGISTRY_FILE", "relative/Registry.json");
    // A relative path gives an empty location. Writes then fail as Unreadable and create nothing
    // relative to the working folder.
    EXPECT_EQ(RegistryStore::location(), QString());
    EXPECT_FALSE(m_store.setValue(Hive::CurrentUser, "A", "v", {}));
    EXPECT_EQ(m_store.error(), StoreError::Unreadable);
    EXPECT_FALSE(QFile::exists("relative/Registry.json"));
    qunsetenv("TINTREL_REGISTRY_FILE");
    // With no variable set, the file lies under .config in the test home folder.
    EXPECT_EQ(RegistryStore::location(), testsupport::homeDir() + "/.config/Kestrane/Registry.json");
}

} // namespace
