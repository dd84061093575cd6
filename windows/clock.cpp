/*
 * Reads the system clock and time-zone rule and turns them into the core log types. FILETIME ticks
 * become seconds, and SYSTEMTIME change dates become recurring ChangeDate values. The zone is read
 * only once per process.
 */
#include "windows/clock.hpp"

#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {

ChangeDate changeDate(const SYSTEMTIME& t)
{
    // wDay holds the occurrence and the year is not used: the rule recurs
    return {t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

} // namespace

std::optional<TimeZoneRule> readTimeZone()
{
    TIME_ZONE_INFORMATION info{};
    if (calls().GetTimeZoneInformation(&info) == TIME_ZONE_ID_INVALID) return std::nullopt;
    TimeZoneRule rule;
    rule.bias = info.Bias;
    rule.standardBias = info.StandardBias;
    rule.daylightBias = info.DaylightBias;
    rule.standardDate = changeDate(info.StandardDate);
    rule.daylightDate = changeDate(info.DaylightDate);
    return rule;
}

std::int64_t utcNow()
{
    FILETIME now{};
    calls().GetSystemTimeAsFileTime(&now);
    // The two 32-bit halves join into one 64-bit tick count before secondsFromTicks converts it.
    return secondsFromTicks((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

const std::optional<TimeZoneRule>& systemTimeZone()
{
    // A function-local static, so the rule is read on the first call only, and a nullopt result is
    // kept as well.
    static const std::optional<TimeZoneRule> zone = readTimeZone();
    return zone;
}

} // namespace launcher::win
