#pragma once
// Calendar dates and times of day from a count of seconds.

#include <cstdint>

namespace launcher {

struct CivilTime {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
    int hour;   // 0 to 23
    int minute; // 0 to 59
    int second; // 0 to 59
};

// Seconds since 1601-01-01 00:00:00, the epoch of the system's clock, in
// the proleptic Gregorian calendar.
CivilTime civilTime(std::int64_t secondsSince1601);
std::int64_t secondsSince1601(std::int64_t year, int month, int day, int hour, int minute, int second);

// 0 is Sunday.
int weekday(std::int64_t year, int month, int day);
int daysInMonth(std::int64_t year, int month);

// The system clock counts 100-nanosecond units; the fraction of a second
// is dropped, never rounded into the seconds.
inline std::int64_t secondsFromTicks(std::uint64_t ticks) { return static_cast<std::int64_t>(ticks / 10000000u); }

} // namespace launcher
