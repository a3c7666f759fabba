/*
 * Turns LUT paths as the host writes them into file paths, and written paths back into the host's
 * form, with "%KestraneRoot%" standing for Kestrane's root.
 */
#include "app/host/HostPaths.h"

#include "platform/FileNames.h"
#include "runtime/Install.h"

#include <QDir>

namespace {

const QString kPlaceholder = QStringLiteral("%KestraneRoot%");

} // namespace

QString kestraneRootFor(const QString& hostRoot)
{
    return orvik::expandRoot(kPlaceholder, hostRoot);
}

QString resolveHostLut(const QString& lut, const QString& hostRoot)
{
    const bool known = !kestraneRootFor(hostRoot).isEmpty();
    const auto expand = [&](const QString& text) {
        return known ? orvik::expandRoot(text, hostRoot) : platform::withForwardSlashes(text);
    };
    QString p = expand(lut.trimmed());
    // A bare name such as "a.cube" becomes "%KestraneRoot%/LUTs/a.cube" and is expanded again.
    if (QDir::isRelativePath(p) && !p.contains(kPlaceholder, Qt::CaseInsensitive))
        p = expand(kPlaceholder + QStringLiteral("/LUTs/") + p);
    return p;
}

QString hostFormOf(const QString& path, const QString& hostRoot)
{
    const QString root = kestraneRootFor(hostRoot);
    const QString lut = QDir::fromNativeSeparators(path);
    // The "/" right after the root keeps a root "/k" from matching "/kx/a.cube"; with root "/k",
    // "/k/LUTs/a.cube" becomes "%KestraneRoot%/LUTs/a.cube".
    if (!root.isEmpty() && lut.size() > root.size() && lut.at(root.size()) == QLatin1Char('/') &&
        lut.startsWith(root, platform::fileNameCase()))
        return kPlaceholder + lut.mid(root.size());
    return lut;
}
