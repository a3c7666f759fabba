#pragma once

#include <QString>

namespace orvik {

// The Qt version this program was built against: what it tells Kestrane and what Kestrane's Qt must match.
inline QString builtQtVersion()
{
    return QStringLiteral(QT_VERSION_STR);
}

} // namespace orvik
