#pragma once

#include "engine/LutCore.h"

#include <QByteArray>
#include <QString>

// Reads a .cube file into lut (replaced on success only). On failure error holds the file's error string or
// the reader's error; on success note holds the reader's warning (often empty).
bool readLutFile(const QString& path, tintrel::Lut3D& lut, QString& error, QString& note);

// Writes bytes to path through a save file, committed only when every byte was written; a reader of path
// sees the old file or the whole new one. On failure error holds the reason and path is untouched.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString& error);

// The file name a row's LUT is proposed under: the camera id, "-" and the setup name when there is one
// (both made safe for a file name); without a camera the base name of its LUT file; else "LUT"; ".cube".
QString defaultLutName(const QString& camId, const QString& setup, const QString& lutPath);

// The backup that keeps a LUT file before it is overwritten: the same folder and base name with ".bak".
QString backupPath(const QString& target);

// Copies target to backup by a save file, so that a failed copy leaves an older backup as it was. False,
// with the reason in error, when the copy failed or when backup is target itself (a target named "x.bak").
bool keepBackup(const QString& target, const QString& backup, QString& error);
