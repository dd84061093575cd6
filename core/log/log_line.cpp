#include "core/log/log_line.hpp"

namespace launcher {

namespace {

// The decimal digits of a non-negative number, zero-filled to the width.
void appendDecimal(std::string& out, std::int64_t value, std::size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

} // namespace

std::string logLine(const CivilTime& t, std::string_view message)
{
    std::string line;
    line.reserve(21 + message.size());
    appendDecimal(line, t.year, 4);
    line += '/';
    appendDecimal(line, t.month, 2);
    line += '/';
    appendDecimal(line, t.day, 2);
    line += ' ';
    appendDecimal(line, t.hour, 2);
    line += ':';
    appendDecimal(line, t.minute, 2);
    line += ':';
    appendDecimal(line, t.second, 2);
    line += ' ';
    line += message;
    if (message.empty() || message.back() != '\n') line += '\n';
    return line;
}

} // namespace launcher
