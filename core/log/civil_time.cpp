/*
 * Converts between seconds since 1601-01-01 and calendar dates by counting days in 400-year eras
 * of 146,097 days that begin on 1 March, so February's leap day ends each counted year; weekday
 * and month length use the same count or the leap rule.
 */
#include "core/log/civil_time.hpp"

namespace launcher {

namespace {

constexpr std::int64_t secondsPerDay = 86400;

// Days from 1601-01-01 to the given date. Years are counted from March so
// that the leap day ends a year; 1600 starts a 400-year era.
std::int64_t daysSince1601(std::int64_t year, int month, int day)
{
    // January and February belong to the year before: 1601-02-10 gives y = 0 and m = 11.
    const std::int64_t y = year - (month <= 2 ? 1 : 0) - 1600;
    // Floor division, so a year before 1600 falls in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t m = month > 2 ? month - 3 : month + 9;
    // (153m + 2) / 5 is the days before month m counted from March: m = 1 (April) gives 31.
    const std::int64_t dayOfYear = (153 * m + 2) / 5 + day - 1;
    // A leap day every fourth year except each hundredth; the four-hundredth falls outside a
    // single era's 0 to 399 years.
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1601-01-01 is day 306 of the era that starts on 1600-03-01
    return era * 146097 + dayOfEra - 306;
}

} // namespace

std::int64_t secondsSince1601(std::int64_t year, int month, int day, int hour, int minute, int second)
{
    return daysSince1601(year, month, day) * secondsPerDay + hour * 3600 + minute * 60 + second;
}

CivilTime civilTime(std::int64_t seconds)
{
    std::int64_t days = seconds / secondsPerDay;
    std::int64_t rest = seconds % secondsPerDay;
    // Division truncates toward zero, so a negative remainder is moved into the day before: -1
    // second is 23:59:59 of 1600-12-31.
    if (rest < 0) {
        rest += secondsPerDay;
        --days;
    }
    const std::int64_t z = days + 306; // days since 1600-03-01
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Removing the leap days counted by the 4-, 100- and 400-year spans lets a plain division by
    // 365 give the year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t m = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
    const int month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    // The era's months 11 and 12 are January and February of the next calendar year.
    const std::int64_t year = yearOfEra + era * 400 + 1600 + (month <= 2 ? 1 : 0);
    return {year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

int weekday(std::int64_t year, int month, int day)
{
    // 1601-01-01 was a Monday
    const std::int64_t w = (daysSince1601(year, month, day) + 1) % 7;
    // A date before 1601 gives a negative remainder, moved into 0 to 6.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

int daysInMonth(std::int64_t year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1 to 12, since it indexes the table directly.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace launcher
