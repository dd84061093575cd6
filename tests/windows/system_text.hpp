#pragma once
// The texts the tests expect for system error codes, taken straight from
// FormatMessageW on the system the tests run on (English where the system
// has it, else its own language), with the line end at its close removed.
// Windows and Wine word their texts differently, so no test writes one out.

#include <cstdint>
#include <string>

namespace launcher::win::testing {

std::string systemText(std::uint32_t code);

} // namespace launcher::win::testing
