#pragma once

#include "core/error.hpp"
#include "core/result.hpp"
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
// environment, applies the refusals (core/agent/start_refusal.hpp), copies
// the three handles as inheritable under the process-start lock and creates
// the process; everything but the process handle is closed again before
// this returns, on success and on failure alike.
Result<ProcessRecord> startProcess(const Command& command);

} // namespace launcher::win
