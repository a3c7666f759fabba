#pragma once
// A private data folder for one test: the tool description names a data folder that leads from the test
// program's own folder into a temporary one, so nothing lands in the build tree's shared LUTs.

#include "app/cardsets/CardSetFile.h"
#include "runtime/Install.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DataFolder {
public:
    DataFolder()
    {
        orvik::ToolInfo info;
        info.name = QStringLiteral("Tintrel");
        info.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(dir());
        orvik::setToolInfo(info);
    }

    ~DataFolder() { orvik::setToolInfo({}); }

    QString dir() const { return temp_.path() + QStringLiteral("/LUTs"); }
    QString file() const { return dir() + QStringLiteral("/CardSets.json"); }

    void write(const QByteArray& bytes) const
    {
        QDir().mkpath(dir());
        QFile f(file());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QByteArray read(const QString& name = QStringLiteral("CardSets.json")) const
    {
        QFile f(dir() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The entries of the data folder, sorted.
    QStringList entries() const
    {
        return QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

private:
    QTemporaryDir temp_;
};
