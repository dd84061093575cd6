#pragma once

#include <string>

#include "core/error.hpp"

namespace launcher::win {

// Passes when the path names an entry that is no directory; symbolic links
// and mount points are judged by their targets. A failed status query is
// an operation error naming the call and the path ("FindFirstFile C:\x: …");
// a directory is "permission denied".
Error checkFile(const std::string& path);

} // namespace launcher::win
