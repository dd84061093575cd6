#pragma once

#include "core/error.hpp"
#include "windows/handle.hpp"
#include "windows/process.hpp"

namespace launcher::win {

// What the start leaves for the wait: the thread handle, the null devices
// and the handle copies are already closed.
struct ProcessRecord {
    DWORD id = 0;
    UniqueHandle process;
};

// Opens the null devices for the unset standard input and error, reads the
// environment, writes the command line, copies the three handles as
// inheritable and creates the process; everything but the process handle is
// closed again before this returns, on success and on failure alike.
Result<ProcessRecord> startProcess(const Command& command);

} // namespace launcher::win
