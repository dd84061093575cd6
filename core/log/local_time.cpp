#include "core/log/local_time.hpp"

namespace launcher {

std::int64_t changeMoment(const ChangeDate& date, std::int64_t year)
{
    const int first = weekday(year, date.month, 1);
    int day = 1 + (date.weekday - first + 7) % 7; // the first such weekday
    day += 7 * (date.occurrence - 1);
    const int last = daysInMonth(year, date.month);
    while (day > last) day -= 7; // occurrence 5: the last one
    return secondsSince1601(year, date.month, day, date.hour, date.minute, date.second);
}

std::int64_t utcOffsetMinutes(std::int64_t utc, const std::optional<TimeZoneRule>& rule)
{
    // The biases are 32-bit values, and their sums and their seconds are
    // not: every step is taken in 64 bits.
    if (!rule) return 0;
    const std::int64_t bias = rule->bias;
    if (rule->standardDate.month == 0) return -bias;
    const std::int64_t standardOffset = -(bias + rule->standardBias);
    const std::int64_t daylightOffset = -(bias + rule->daylightBias);
    // A change date outside the calendar never comes; the system gives none.
    const auto inCalendar = [](const ChangeDate& d) { return d.month >= 1 && d.month <= 12; };
    if (!inCalendar(rule->standardDate) || !inCalendar(rule->daylightDate)) return standardOffset;

    // The latest change at or before the moment decides. Each change date is
    // read on the local clock of the offset in force before it; looking at
    // the years around the moment's own covers changes near New Year and
    // zones south of the equator, whose daylight time spans it.
    const std::int64_t year = civilTime(utc + standardOffset * 60).year;
    std::int64_t latest = 0;
    bool found = false;
    std::int64_t offset = standardOffset;
    for (std::int64_t y = year - 1; y <= year + 1; ++y) {
        const std::int64_t toDaylight = changeMoment(rule->daylightDate, y) - standardOffset * 60;
        const std::int64_t toStandard = changeMoment(rule->standardDate, y) - daylightOffset * 60;
        if (toDaylight <= utc && (!found || toDaylight > latest)) {
            latest = toDaylight;
            offset = daylightOffset;
            found = true;
        }
        if (toStandard <= utc && (!found || toStandard > latest)) {
            latest = toStandard;
            offset = standardOffset;
            found = true;
        }
    }
    return offset;
}

CivilTime localTime(std::int64_t utc, const std::optional<TimeZoneRule>& rule)
{
    return civilTime(utc + utcOffsetMinutes(utc, rule) * 60);
}

} // namespace launcher
