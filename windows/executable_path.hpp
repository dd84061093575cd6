#pragma once

#include <string>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher::win {

// The full path of the running executable exactly as the system reports
// it, asked with room for 1024 units and 1024 more each time the answer
// fills the room; no limit, no cleaning, no link resolution. A failure is
// the bare system code (its message is the system message alone).
Result<std::string> executablePath();

} // namespace launcher::win
