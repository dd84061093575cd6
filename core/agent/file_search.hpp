#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher {

// Passes (empty error) when the path names an entry that is no directory.
using FileCheck = std::function<Error(const std::string& path)>;

// Settles which file is started for a path: the path itself when it has an
// extension, then the path with each extension appended in turn. With no
// extensions only the path is checked, and its check's error is the result;
// otherwise a failure is "file does not exist".
Result<std::string> fileSearch(const std::string& path, const std::vector<std::string>& extensions,
                               const FileCheck& check);

} // namespace launcher
