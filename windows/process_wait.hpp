#pragma once

#include "core/error.hpp"
#include "windows/process_start.hpp"

namespace launcher::win {

// Waits without a time limit for the process to end and reads its exit
// code. The handle is closed, and a 5 ms pause passes, only once the exit
// code is read; after a failed wait the handle stays open until the
// launcher itself ends. Exit code 0 is success, any other value an
// "exit status N" error.
Error waitForExit(ProcessRecord& record);

} // namespace launcher::win
