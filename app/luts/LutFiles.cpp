/*
 * File steps for LUTs: parsing a .cube file, writing bytes through a QSaveFile, proposing a
 * default name and keeping a .bak copy before an overwrite. keepBackup reads the whole target and
 * writes it with writeFileAtomically, so a failed backup leaves any earlier one as it was.
 */
#include "app/luts/LutFiles.h"

#include "app/SafeName.h"
#include "platform/FileNames.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string_view>

bool readLutFile(const QString& path, tintrel::Lut3D& lut, QString& error, QString& note)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const tintrel::CubeResult r = tintrel::parseCube(std::string_view(bytes.constData(), size_t(bytes.size())), lut);
    if (!r.ok) {
        error = QString::fromStdString(r.error);
        return false;
    }
    // The warning is copied even when empty, so note is reset on every success.
    note = QString::fromStdString(r.warning);
    return true;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    // The && skips writeWhole after a failed open; either failure reaches cancelWriting, which
    // drops the temporary file and leaves path untouched.
    if (file.open(QIODevice::WriteOnly) && platform::writeWhole(file, bytes))
        return true;
    error = file.errorString();
    file.cancelWriting();
    return false;
}

QString defaultLutName(const QString& camId, const QString& setup, const QString& lutPath)
{
    QString base = QStringLiteral("LUT");
    // Example: camera and setup give "<cam>-<setup>.cube"; no camera and lutPath
    // "/x/grade.v2.cube" give "grade.v2.cube".
    if (!camId.isEmpty())
        base = setup.isEmpty() ? safeFileName(camId) : safeFileName(camId) + '-' + safeFileName(setup);
    else if (!lutPath.isEmpty())
        base = QFileInfo(lutPath).completeBaseName();
    return base + QStringLiteral(".cube");
}

QString backupPath(const QString& target)
{
    const QFileInfo info(target);
    // completeBaseName drops only the last suffix: "/l/a.b.cube" gives "/l/a.b.bak".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
}

bool keepBackup(const QString& target, const QString& backup, QString& error)
{
    const auto absolute = [](const QString& p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); };
    // Both paths are made absolute and cleaned, then compared by the platform's file-name case
    // rule, so a relative or differently cased name of the same file still matches.
    if (absolute(target).compare(absolute(backup), platform::fileNameCase()) == 0) {
        error = QStringLiteral("the file is its own backup");
        return false;
    }
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    // A read that stopped early would leave a cut backup behind the complete file it is meant to keep.
    if (file.error() != QFileDevice::NoError || old.size() != file.size()) {
        error = file.errorString();
        return false;
    }
    return writeFileAtomically(backup, old, error);
}
