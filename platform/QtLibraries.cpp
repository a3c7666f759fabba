/*
 * Names the runtime libraries a Qt program loads, and finds the highest fully numbered Qt core
 * library version present in a folder.
 */
#include "platform/QtLibraries.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace platform {

namespace {

const QString kCorePrefix = QStringLiteral("libQt6Core.so.");

bool isNumber(const QString& text)
{
    // An empty part, as in "6..3", is not a number.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString qtCoreLibraryName()
{
    return kCorePrefix + QLatin1Char('6');
}

QVersionNumber qtCoreVersionIn(const QString& folder)
{
    QVersionNumber best;
    const QFileInfoList entries = QDir(folder).entryInfoList({kCorePrefix + QLatin1Char('*')}, QDir::Files);
    for (const QFileInfo& entry : entries) {
        const QStringList parts = entry.fileName().mid(kCorePrefix.size()).split(QLatin1Char('.'));
        // Only a three-number suffix counts: "libQt6Core.so.6.5.3" gives 6.5.3, while
        // "libQt6Core.so.6", "libQt6Core.so.6.5" and "libQt6Core.so.6.5.3.debug" are skipped.
        if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), isNumber))
            continue;
        const QVersionNumber version = QVersionNumber::fromString(parts.join(QLatin1Char('.')));
        // best starts empty, which any parsed version exceeds, so one matching file is enough.
        if (version > best)
            best = version;
    }
    return best;
}

QStringList qtRuntimeLibraries()
{
    return {qtCoreLibraryName(),
            QStringLiteral("libQt6Gui.so.6"),
            QStringLiteral("libQt6Widgets.so.6"),
            QStringLiteral("libQt6Svg.so.6"),
            QStringLiteral("libgcc_s.so.1"),
            QStringLiteral("libstdc++.so.6")};
}

} // namespace platform
