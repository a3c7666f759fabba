/*
 * Builds paths for saved live stills: the Stills folder under the data folder, and a per-camera,
 * per-minute PNG name that takes a numbered suffix rather than overwrite a file.
 */
#include "app/live/StillFiles.h"

#include "app/SafeName.h"
#include "runtime/Install.h"

#include <QFileInfo>

namespace {

constexpr int kLastNumber = 99;

} // namespace

QString stillsDir()
{
    return orvik::dataDir() + QStringLiteral("/Stills");
}

QString freeStillPath(const QString& folder, const QString& camId, const QDateTime& when)
{
    const QString base = folder + QLatin1Char('/') + safeFileName(camId) + QLatin1Char('-') +
                         when.toString(QStringLiteral("yyMMdd-HHmm"));
    QString path = base + QStringLiteral(".png");
    // Example: with base.png and base (2).png present, the loop reaches base (3).png; once base
    // (99).png exists too, n becomes 100 and an empty path is returned.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        if (n > kLastNumber)
            return {};
        path = base + QStringLiteral(" (%1).png").arg(n);
    }
    return path;
}
