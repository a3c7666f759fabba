#pragma once

#include "runtime/Install.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

// Readable texts in the runtime tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// Runs parts of a runtime test inside a copy of the test program placed in a tool layout, where the
// locations (tool root, executable, inside Kestrane or not) are those of that layout.
namespace testsupport {

// Tintrel's description as its main function gives it; also switches the texts to English.
orvik::ToolInfo tintrelInfo();

// A folder that looks like a Kestrane installation whose Qt core library has the given version (none when empty).
void makeKestrane(const QString& root, const QString& qtVersion);

// A private folder for a standalone Tintrel (m_tool) and a Kestrane (m_host), and an empty registry store.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir m_dir;
    QString m_root; // m_dir without links
    QString m_tool; // m_root + "/Tools/Tintrel"
    QString m_host; // m_root + "/K"
};

// Copies this test program to exe (unless a file is there already) and runs its disabled case testName there,
// with env added to the environment. Returns what the case passed to writeChildReport, or {"failed": output}
// when the copy did not run the case to its end (it crashed, hung, failed, or left no readable report).
QJsonObject runInCopy(const QString& exe, const QString& testName, const QMap<QString, QString>& env = {});

// Whether the report is one the copy wrote, to be checked before anything is read from it: a report of a copy
// that never ran has none of the entries a case looks for, so a check that something is absent would hold.
::testing::AssertionResult childRan(const QJsonObject& report);

// In the copy: hands the outcome back to runInCopy.
void writeChildReport(const QJsonObject& report);

// The files and folders below dir by relative path: a file's bytes (its size for large ones), "<folder>" or
// "<special>".
QMap<QString, QByteArray> snapshot(const QString& dir);

// Creates path with its folders and writes bytes into it.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace testsupport
