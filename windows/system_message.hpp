#pragma once

#include <cstdint>
#include <string>

namespace launcher::win {

// The text of a system error code from the system's message table.
std::string systemMessage(std::uint32_t code);

} // namespace launcher::win
