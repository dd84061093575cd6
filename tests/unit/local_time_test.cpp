#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/civil_time_compare.hpp"
#include "core/log/local_time.hpp"

using launcher::ChangeDate;
using launcher::CivilTime;
using launcher::localTime;
using launcher::TimeZoneRule;
using launcher::utcOffsetMinutes;

namespace {

std::int64_t utc(std::int64_t year, int month, int day, int hour, int minute, int second)
{
    return launcher::secondsSince1601(year, month, day, hour, minute, second);
}

// The rules as GetTimeZoneInformation gives them (biases in minutes, local
// time = UTC - bias; a change date: month, weekday, occurrence, time).
TimeZoneRule oneOffset(std::int32_t bias)
{
    TimeZoneRule r;
    r.bias = bias;
    return r;
}

TimeZoneRule twoOffsets(std::int32_t bias, ChangeDate standard, ChangeDate daylight)
{
    TimeZoneRule r;
    r.bias = bias;
    r.standardBias = 0;
    r.daylightBias = -60;
    r.standardDate = standard;
    r.daylightDate = daylight;
    return r;
}

// second Sunday of March 02:00 to first Sunday of November 02:00
const TimeZoneRule usEastern = twoOffsets(300, {11, 0, 1, 2, 0, 0}, {3, 0, 2, 2, 0, 0});
// last Sunday of March 02:00 to last Sunday of October 03:00
const TimeZoneRule centralEurope = twoOffsets(-60, {10, 0, 5, 3, 0, 0}, {3, 0, 5, 2, 0, 0});
const TimeZoneRule britain = twoOffsets(0, {10, 0, 5, 2, 0, 0}, {3, 0, 5, 1, 0, 0});
// daylight time from the first Sunday of October 02:00 to the first Sunday of April 03:00
const TimeZoneRule sydney = twoOffsets(-600, {4, 0, 1, 3, 0, 0}, {10, 0, 1, 2, 0, 0});

struct Case {
    const char* what;
    std::int64_t utc;
    std::int32_t offset;
    CivilTime local;
};

void check(const std::optional<TimeZoneRule>& rule, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utcOffsetMinutes(c.utc, rule), c.offset);
        EXPECT_EQ(localTime(c.utc, rule), c.local);
    }
}

} // namespace

TEST(LocalTime, NoRuleMeansUtc)
{
    check(std::nullopt, {
                            {"2019", utc(2019, 3, 7, 9, 5, 3), 0, {2019, 3, 7, 9, 5, 3}},
                            {"epoch", 0, 0, {1601, 1, 1, 0, 0, 0}},
                        });
}

TEST(LocalTime, OneOffsetAllYear)
{
    check(oneOffset(-330), {
                               {"India in March", utc(2019, 3, 7, 3, 35, 3), 330, {2019, 3, 7, 9, 5, 3}},
                               {"India in July", utc(2019, 7, 1, 20, 0, 0), 330, {2019, 7, 2, 1, 30, 0}},
                           });
    check(oneOffset(0), {{"UTC", utc(2019, 3, 7, 9, 5, 3), 0, {2019, 3, 7, 9, 5, 3}}});
    check(oneOffset(300), {{"west of UTC, over New Year", utc(2020, 1, 1, 4, 0, 0), -300, {2019, 12, 31, 23, 0, 0}}});
    // with StandardDate's month 0 only Bias counts, whatever else is set
    TimeZoneRule r = oneOffset(-330);
    r.standardBias = 15;
    r.daylightBias = -60;
    r.daylightDate = {3, 0, 2, 2, 0, 0};
    check(r, {{"daylight fields ignored", utc(2019, 7, 1, 0, 0, 0), 330, {2019, 7, 1, 5, 30, 0}}});
}

TEST(LocalTime, UsEastern)
{
    check(usEastern,
          {
              {"January", utc(2019, 1, 15, 12, 0, 0), -300, {2019, 1, 15, 7, 0, 0}},
              {"July", utc(2019, 7, 1, 12, 0, 0), -240, {2019, 7, 1, 8, 0, 0}},
              {"before daylight 2019", utc(2019, 3, 10, 6, 59, 59), -300, {2019, 3, 10, 1, 59, 59}},
              {"daylight 2019", utc(2019, 3, 10, 7, 0, 0), -240, {2019, 3, 10, 3, 0, 0}},
              {"before standard 2019", utc(2019, 11, 3, 5, 59, 59), -240, {2019, 11, 3, 1, 59, 59}},
              {"standard 2019", utc(2019, 11, 3, 6, 0, 0), -300, {2019, 11, 3, 1, 0, 0}},
              {"before daylight 2021", utc(2021, 3, 14, 6, 59, 59), -300, {2021, 3, 14, 1, 59, 59}},
              {"daylight 2021", utc(2021, 3, 14, 7, 0, 0), -240, {2021, 3, 14, 3, 0, 0}},
              {"before standard 2021", utc(2021, 11, 7, 5, 59, 59), -240, {2021, 11, 7, 1, 59, 59}},
              {"standard 2021", utc(2021, 11, 7, 6, 0, 0), -300, {2021, 11, 7, 1, 0, 0}},
              {"New Year", utc(2020, 1, 1, 4, 30, 0), -300, {2019, 12, 31, 23, 30, 0}},
              {"a five-digit year", utc(10000, 7, 1, 12, 0, 0), -240, {10000, 7, 1, 8, 0, 0}},
          });
}

TEST(LocalTime, EuropeLastSundays)
{
    check(centralEurope,
          {
              {"before daylight 2019", utc(2019, 3, 31, 0, 59, 59), 60, {2019, 3, 31, 1, 59, 59}},
              {"daylight 2019", utc(2019, 3, 31, 1, 0, 0), 120, {2019, 3, 31, 3, 0, 0}},
              {"before standard 2019", utc(2019, 10, 27, 0, 59, 59), 120, {2019, 10, 27, 2, 59, 59}},
              {"standard 2019", utc(2019, 10, 27, 1, 0, 0), 60, {2019, 10, 27, 2, 0, 0}},
              // March 2020 has five Sundays, March 2021 four: "last" is the 29th and the 28th
              {"before daylight 2020", utc(2020, 3, 29, 0, 59, 59), 60, {2020, 3, 29, 1, 59, 59}},
              {"daylight 2020", utc(2020, 3, 29, 1, 0, 0), 120, {2020, 3, 29, 3, 0, 0}},
              {"before daylight 2021", utc(2021, 3, 28, 0, 59, 59), 60, {2021, 3, 28, 1, 59, 59}},
              {"daylight 2021", utc(2021, 3, 28, 1, 0, 0), 120, {2021, 3, 28, 3, 0, 0}},
              {"a week earlier 2021", utc(2021, 3, 21, 12, 0, 0), 60, {2021, 3, 21, 13, 0, 0}},
          });
    check(britain, {
                       {"before daylight", utc(2019, 3, 31, 0, 59, 59), 0, {2019, 3, 31, 0, 59, 59}},
                       {"daylight", utc(2019, 3, 31, 1, 0, 0), 60, {2019, 3, 31, 2, 0, 0}},
                       {"before standard", utc(2019, 10, 27, 0, 59, 59), 60, {2019, 10, 27, 1, 59, 59}},
                       {"standard", utc(2019, 10, 27, 1, 0, 0), 0, {2019, 10, 27, 1, 0, 0}},
                   });
}

TEST(LocalTime, SouthernHemisphere)
{
    check(sydney,
          {
              {"January", utc(2019, 1, 15, 0, 0, 0), 660, {2019, 1, 15, 11, 0, 0}},
              {"July", utc(2019, 7, 15, 0, 0, 0), 600, {2019, 7, 15, 10, 0, 0}},
              {"before standard", utc(2019, 4, 6, 15, 59, 59), 660, {2019, 4, 7, 2, 59, 59}},
              {"standard", utc(2019, 4, 6, 16, 0, 0), 600, {2019, 4, 7, 2, 0, 0}},
              {"before daylight", utc(2019, 10, 5, 15, 59, 59), 600, {2019, 10, 6, 1, 59, 59}},
              {"daylight", utc(2019, 10, 5, 16, 0, 0), 660, {2019, 10, 6, 3, 0, 0}},
              {"New Year", utc(2019, 12, 31, 13, 30, 0), 660, {2020, 1, 1, 0, 30, 0}},
          });
}

TEST(LocalTime, BothBiasesCount)
{
    TimeZoneRule r = usEastern;
    r.standardBias = 10;
    r.daylightBias = -30;
    check(r, {
                 {"standard", utc(2019, 1, 15, 12, 0, 0), -310, {2019, 1, 15, 6, 50, 0}},
                 {"daylight", utc(2019, 7, 1, 12, 0, 0), -270, {2019, 7, 1, 7, 30, 0}},
                 // the change to daylight time is read on the standard clock: 02:00 at UTC-5:10
                 {"before daylight", utc(2019, 3, 10, 7, 9, 59), -310, {2019, 3, 10, 1, 59, 59}},
                 {"daylight begins", utc(2019, 3, 10, 7, 10, 0), -270, {2019, 3, 10, 2, 40, 0}},
             });
}

TEST(LocalTime, ChangeMomentOfEachOccurrence)
{
    struct Moment {
        ChangeDate date;
        std::int64_t year;
        CivilTime expected;
    };
    const std::vector<Moment> cases = {
        {{3, 0, 1, 2, 0, 0}, 2019, {2019, 3, 3, 2, 0, 0}},
        {{3, 0, 2, 2, 0, 0}, 2019, {2019, 3, 10, 2, 0, 0}},
        {{3, 0, 4, 2, 0, 0}, 2019, {2019, 3, 24, 2, 0, 0}},
        {{3, 0, 5, 2, 0, 0}, 2019, {2019, 3, 31, 2, 0, 0}}, // a fifth Sunday
        {{3, 0, 5, 2, 0, 0}, 2021, {2021, 3, 28, 2, 0, 0}}, // only four
        {{9, 0, 1, 0, 0, 0}, 2019, {2019, 9, 1, 0, 0, 0}},  // the month begins on that weekday
        {{3, 5, 5, 2, 0, 0}, 2019, {2019, 3, 29, 2, 0, 0}}, // last Friday
        {{2, 6, 5, 1, 30, 15}, 2020, {2020, 2, 29, 1, 30, 15}}, // last Saturday, a leap day
        {{2, 4, 5, 23, 59, 59}, 2019, {2019, 2, 28, 23, 59, 59}},
        {{12, 6, 5, 0, 0, 0}, 2019, {2019, 12, 28, 0, 0, 0}},
    };
    for (const Moment& m : cases) {
        SCOPED_TRACE(testing::Message() << m.year << " month " << m.date.month << " weekday " << m.date.weekday
                                        << " occurrence " << m.date.occurrence);
        EXPECT_EQ(launcher::civilTime(launcher::changeMoment(m.date, m.year)), m.expected);
    }
}

// "Last" is the fifth such weekday, or the fourth when a fifth would fall
// after the month's end, also on the very day after it.
TEST(LocalTime, LastOccurrenceWhenAFifthWouldFallOnTheDayAfterTheMonth)
{
    struct Moment {
        ChangeDate date;
        std::int64_t year;
        CivilTime expected;
    };
    const std::vector<Moment> cases = {
        {{3, 4, 5, 2, 0, 0}, 2021, {2021, 3, 25, 2, 0, 0}},  // Thursdays 4 … 25; a fifth on the 32nd
        {{4, 3, 5, 2, 0, 0}, 2019, {2019, 4, 24, 2, 0, 0}},  // Wednesdays 3 … 24; a fifth on the 31st of 30
        {{2, 5, 5, 2, 0, 0}, 2019, {2019, 2, 22, 2, 0, 0}},  // Fridays 1 … 22; a fifth on the 29th of 28
        {{2, 0, 5, 2, 0, 0}, 2020, {2020, 2, 23, 2, 0, 0}},  // Sundays 2 … 23; a fifth on the 30th of 29
        {{2, 6, 5, 2, 0, 0}, 2020, {2020, 2, 29, 2, 0, 0}},  // Saturdays 1 … 29: the fifth is the last day
    };
    for (const Moment& m : cases) {
        SCOPED_TRACE(testing::Message() << m.year << " month " << m.date.month << " weekday " << m.date.weekday);
        EXPECT_EQ(launcher::civilTime(launcher::changeMoment(m.date, m.year)), m.expected);
    }
}

// Daylight time need not be ahead: a daylight bias of 0 keeps one offset
// all year, a positive one sets the clock back for the summer. Each change
// is read on the clock in force before it.
TEST(LocalTime, DaylightBiasOfZeroAndAPositiveOne)
{
    TimeZoneRule same = usEastern;
    same.daylightBias = 0;
    check(same, {
                    {"January", utc(2019, 1, 15, 12, 0, 0), -300, {2019, 1, 15, 7, 0, 0}},
                    {"July", utc(2019, 7, 1, 12, 0, 0), -300, {2019, 7, 1, 7, 0, 0}},
                    {"at the change to daylight", utc(2019, 3, 10, 7, 0, 0), -300, {2019, 3, 10, 2, 0, 0}},
                    {"at the change to standard", utc(2019, 11, 3, 7, 0, 0), -300, {2019, 11, 3, 2, 0, 0}},
                });
    TimeZoneRule back = usEastern;
    back.daylightBias = 60;
    check(back, {
                    {"January", utc(2019, 1, 15, 12, 0, 0), -300, {2019, 1, 15, 7, 0, 0}},
                    {"July", utc(2019, 7, 1, 12, 0, 0), -360, {2019, 7, 1, 6, 0, 0}},
                    {"before daylight", utc(2019, 3, 10, 6, 59, 59), -300, {2019, 3, 10, 1, 59, 59}},
                    {"daylight begins", utc(2019, 3, 10, 7, 0, 0), -360, {2019, 3, 10, 1, 0, 0}},
                    // 02:00 on the daylight clock, UTC-6
                    {"before standard", utc(2019, 11, 3, 7, 59, 59), -360, {2019, 11, 3, 1, 59, 59}},
                    {"standard begins", utc(2019, 11, 3, 8, 0, 0), -300, {2019, 11, 3, 3, 0, 0}},
                });
}

// The biases are 32-bit values; their sums, and those in seconds, are not.
// Whatever the system gives, the offset is exact and nothing overflows.
TEST(LocalTime, ExtremeBiasesAreExact)
{
    const std::int64_t moment = utc(2019, 3, 7, 9, 5, 3);
    constexpr std::int32_t most = INT32_MAX, least = INT32_MIN;
    struct Extreme {
        const char* what;
        TimeZoneRule rule;
        std::int64_t offset;
    };
    const std::vector<Extreme> cases = {
        {"largest bias", oneOffset(most), -std::int64_t{most}},
        {"smallest bias", oneOffset(least), -std::int64_t{least}},
        {"35,791,395 minutes", oneOffset(35791395), -35791395},
        {"largest bias and standard bias", twoOffsets(most, {11, 0, 1, 2, 0, 0}, {3, 0, 2, 2, 0, 0}), 0},
        {"smallest bias and biases", twoOffsets(least, {11, 0, 1, 2, 0, 0}, {3, 0, 2, 2, 0, 0}), 0},
    };
    for (Extreme c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rule.standardDate.month != 0) {
            // both sums beyond 32 bits: standard time and daylight time
            c.rule.standardBias = c.rule.bias;
            c.rule.daylightBias = c.rule.bias;
            c.offset = -2 * std::int64_t{c.rule.bias};
        }
        EXPECT_EQ(utcOffsetMinutes(moment, c.rule), c.offset);
        EXPECT_EQ(localTime(moment, c.rule), launcher::civilTime(moment + c.offset * 60));
    }
}
