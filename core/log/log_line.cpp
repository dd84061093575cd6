/*
 * Formats a log line by writing each date and time field as zero-filled decimal, with its
 * separator, into a buffer the caller provides. logLine sizes a string with maxLogLineSize, writes
 * into it through writeLogLine and then shrinks it to the bytes written, so both forms give the
 * same bytes.
 */
#include "core/log/log_line.hpp"

#include <charconv>
#include <cstring>

namespace launcher {

namespace {

// The decimal digits of a number, zero-filled to the width.
char* putDecimal(char* out, std::int64_t value, std::size_t width)
{
    char digits[24];
    // Digits beyond the width are kept, so year 12345 at width 4 writes all five digits.
    const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (std::size_t i = n; i < width; ++i) *out++ = '0';
    std::memcpy(out, digits, n);
    return out + n;
}

} // namespace

std::size_t writeLogLine(const CivilTime& t, std::string_view message, char* out)
{
    char* p = out;
    p = putDecimal(p, t.year, 4);
    *p++ = '/';
    p = putDecimal(p, t.month, 2);
    *p++ = '/';
    p = putDecimal(p, t.day, 2);
    *p++ = ' ';
    p = putDecimal(p, t.hour, 2);
    *p++ = ':';
    p = putDecimal(p, t.minute, 2);
    *p++ = ':';
    p = putDecimal(p, t.second, 2);
    *p++ = ' ';
    if (!message.empty()) std::memcpy(p, message.data(), message.size());
    p += message.size();
    // An empty message still gets a line feed, and a message that already ends in one gets no
    // second.
    if (message.empty() || message.back() != '\n') *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

std::string logLine(const CivilTime& t, std::string_view message)
{
    std::string line(maxLogLineSize(message.size()), '\0');
    line.resize(writeLogLine(t, message, line.data()));
    return line;
}

} // namespace launcher
