#pragma once

#include <QString>

namespace testsupport {

// The private home folder this test program runs with (HOME and the XDG folders lie below it).
QString homeDir();

} // namespace testsupport
