#pragma once

#include <string>
#include <string_view>

#include "core/log/civil_time.hpp"

namespace launcher {

// "2019/03/07 09:05:03 " and the message, with a line feed added unless the
// message already ends in one. The header is 20 bytes for a four-digit
// year; a longer year is written whole.
std::string logLine(const CivilTime& time, std::string_view message);

} // namespace launcher
