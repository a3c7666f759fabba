#pragma once

#include <QDateTime>
#include <QString>

// The folder the live stills of the host cameras are saved in: "Stills" in the data folder.
QString stillsDir();

// Where a still of the camera taken at `when` (local time) goes in folder: "<camera>-yyMMdd-HHmm.png", or,
// when that exists, the first of " (2).png" to " (99).png" that does not; empty when every one exists, so that
// no still is ever overwritten. The camera id is made fit for a file name first.
QString freeStillPath(const QString& folder, const QString& camId, const QDateTime& when);
