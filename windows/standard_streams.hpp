#pragma once
// The process's three standard streams, prepared once at start-up.

#include "windows/windows_api.hpp"

namespace launcher::win {

enum class StreamKind {
    absent,  // the system gave INVALID_HANDLE_VALUE
    console, // GetConsoleMode succeeds on the handle
    file,    // anything else: disk file, pipe, null device, or handle 0
};

struct Stream {
    HANDLE handle = INVALID_HANDLE_VALUE;
    StreamKind kind = StreamKind::absent;
    const char* name = ""; // "/dev/stdin" and so on, for messages
};

enum class StreamSlot { input, output, error };

// Takes the handle from GetStdHandle, makes it non-inheritable (so the
// agent gets its standard handles only through the copies made for it) and
// settles its kind. Start-up does it once for each stream (init); the
// handles are never asked again and the streams are never closed.
void prepareStream(StreamSlot slot, DWORD which, const char* name);

const Stream& standardInput();
const Stream& standardOutput();
const Stream& standardError();

} // namespace launcher::win
