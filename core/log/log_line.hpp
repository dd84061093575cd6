#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/log/civil_time.hpp"

namespace launcher {

// "2019/03/07 09:05:03 " and the message, with a line feed added unless the
// message already ends in one. The header is 20 bytes for a four-digit
// year; a longer year is written whole.
std::string logLine(const CivilTime& time, std::string_view message);

// The most bytes a line can take for a message of this size: the header
// with the longest year a 64-bit number can hold, the message, a line feed.
constexpr std::size_t maxLogLineSize(std::size_t messageSize) { return 36 + messageSize + 1; }

// The same line written into `out`, which has room for
// maxLogLineSize(message.size()) bytes, without allocating; gives the bytes
// written.
std::size_t writeLogLine(const CivilTime& time, std::string_view message, char* out);

} // namespace launcher
