#pragma once
// The process's standard streams as a test wants them. The test program
// never runs the launcher's start-up, so its streams are absent; a test
// that needs others prepares them from made-up handles, and they are absent
// again when it ends.

#include "windows/windows_api.hpp"

namespace launcher::win::testing {

struct StreamChoice {
    HANDLE handle = INVALID_HANDLE_VALUE; // INVALID_HANDLE_VALUE: absent
    bool console = false;                 // GetConsoleMode succeeds on it
};

class PreparedStreams {
public:
    PreparedStreams(StreamChoice input, StreamChoice output, StreamChoice error);
    ~PreparedStreams();
    PreparedStreams(const PreparedStreams&) = delete;
    PreparedStreams& operator=(const PreparedStreams&) = delete;
};

// All three streams absent, as in a program that never ran the start-up.
void prepareAbsentStreams();

} // namespace launcher::win::testing
