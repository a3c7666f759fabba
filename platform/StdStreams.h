#pragma once

#include "platform/StopEvent.h"

#include <cstddef>

namespace platform {

// Made first by every program that speaks over its standard streams: each of descriptors 0, 1 and 2 that is
// closed is reopened on /dev/null and recorded as unusable, so that no file opened later takes its number
// and receives what was meant for the stream; SIGPIPE is ignored, so that a reader gone away makes writes
// fail instead of ending the process.
void prepareStandardStreams();

// The descriptor of standard input or output, or -1 when it was closed at start (before the preparation has
// run: when it is closed now).
int standardInput();
int standardOutput();

// Writes all of data, retrying interrupted writes and waiting while a non-blocking descriptor is full, so that
// the bytes go out whole. False when a write failed or wrote nothing.
bool writeFully(int fd, const char* data, std::size_t size);

// Reads up to size bytes once fd is readable. Returns the count read, 0 at the end of input, -1 when the read
// failed or stop was set while waiting.
long readOrStop(int fd, char* data, std::size_t size, const StopEvent& stop);

} // namespace platform
