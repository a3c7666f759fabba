#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// Puts an environment variable back as it was (set or unset) when the scope ends.
struct EnvGuard {
    QByteArray name, old;
    bool had;
    explicit EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard() { had ? qputenv(name, old) : qunsetenv(name); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
};

} // namespace testsupport
