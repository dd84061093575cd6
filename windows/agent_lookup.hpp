#pragma once

#include <optional>
#include <string>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher::win {

// The value of an environment variable, read whole; nullopt when missing.
std::optional<std::string> environmentVariable(const char16_t* name);

// Settles the file that is started for a program path: the path itself,
// then the path with each extension of "PATHEXT" appended. A failure is
// "exec: " with the path quoted, ": " and the reason.
Result<std::string> lookUpProgram(const std::string& path);

} // namespace launcher::win
