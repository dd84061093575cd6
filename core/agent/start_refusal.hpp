#pragma once
// The rules that refuse the agent's start before anything is handed to the
// system: they need only the texts, so they are decided here, in one place,
// and in this order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace launcher {

// The system's code for a name or command line that is too long
// (ERROR_FILENAME_EXCED_RANGE).
inline constexpr std::uint32_t fileNameTooLongCode = 206;

// Empty when the start may go on; otherwise "fork/exec <program>: " and:
//   invalid argument   a zero byte in the program path or an argument (a
//                      text that ends in a zero unit cannot carry one)
//   invalid argument   a batch file, with a character cmd.exe would act on
//                      in the address or in argument zero (batch_file.hpp)
//   system message     the command line is longer than CreateProcessW
//   of 206             takes, or for a batch file than cmd.exe reads
// The length is counted, never built: an address of hundreds of megabytes
// is refused without being copied.
Error startRefusal(std::string_view program, const std::vector<std::string>& arguments);

} // namespace launcher
