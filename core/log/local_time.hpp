#pragma once
// Local time by the rules of the system's time-zone information.

#include <cstdint>
#include <optional>

#include "core/log/civil_time.hpp"

namespace launcher {

// A yearly change date: month (1-12), weekday (0 is Sunday), occurrence
// (1-4: the n-th such weekday of the month, 5: the last) and time of day.
struct ChangeDate {
    int month = 0;
    int weekday = 0;
    int occurrence = 0;
    int hour = 0, minute = 0, second = 0;
};

// The fields of the system's time-zone information that local time uses;
// all biases in minutes, local time = UTC − bias.
struct TimeZoneRule {
    std::int32_t bias = 0;
    std::int32_t standardBias = 0;
    std::int32_t daylightBias = 0;
    ChangeDate standardDate; // month 0: one offset holds all year
    ChangeDate daylightDate;
};

// The minutes to add to UTC at the given UTC moment. No rule (the system
// gave none) means local time equals UTC.
std::int64_t utcOffsetMinutes(std::int64_t utcSecondsSince1601, const std::optional<TimeZoneRule>& rule);

// The local date and time of a UTC moment.
CivilTime localTime(std::int64_t utcSecondsSince1601, const std::optional<TimeZoneRule>& rule);

// The local moment (seconds since 1601, local clock) at which a change date
// falls in a year.
std::int64_t changeMoment(const ChangeDate& date, std::int64_t year);

} // namespace launcher
