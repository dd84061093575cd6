#pragma once

#include <cstdint>
#include <string>

#include "core/system/system_message.hpp"

namespace launcher::win {

// The text of a system error code from the system's message table.
std::string systemMessage(std::uint32_t code);
// The same, held in place, for when memory has run out.
SystemMessageText systemMessageText(std::uint32_t code);

} // namespace launcher::win
