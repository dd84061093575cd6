/*
 * Checks the conversion between seconds since 1601-01-01 and calendar fields. civilTime and
 * secondsSince1601 are tested as inverses on fixed moments, on negative seconds, and on every day
 * up to 2500, alongside daysInMonth, weekday and secondsFromTicks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/unit/civil_time_compare.hpp"
#include "core/log/civil_time.hpp"

using launcher::CivilTime;
using launcher::civilTime;
using launcher::secondsSince1601;

// Seconds since 1601-01-01 worked out independently (proleptic Gregorian).
TEST(CivilTime, KnownMoments)
{
    struct Case {
        std::int64_t seconds;
        CivilTime time;
    };
    // For example, 11644473600 / 86400 = 134774 whole days from 1601-01-01 to 1970-01-01.
    const std::vector<Case> cases = {
        {0, {1601, 1, 1, 0, 0, 0}},
        {31535999, {1601, 12, 31, 23, 59, 59}},
        {3129235200, {1700, 3, 1, 0, 0, 0}},
        {9440582399, {1900, 2, 28, 23, 59, 59}}, // 1900 has no leap day
        {9440582400, {1900, 3, 1, 0, 0, 0}},
        {11644473600, {1970, 1, 1, 0, 0, 0}},
        {12596299200, {2000, 2, 29, 12, 0, 0}}, // 2000 has one
        {12596342400, {2000, 3, 1, 0, 0, 0}},
        {13196423103, {2019, 3, 7, 9, 5, 3}},
        {13353638400, {2024, 2, 29, 0, 0, 0}},
        {13791957248, {2038, 1, 19, 3, 14, 8}},
        {15752016000, {2100, 3, 1, 0, 0, 0}},
        {265046774399, {9999, 12, 31, 23, 59, 59}},
        {265046774400, {10000, 1, 1, 0, 0, 0}}, // five digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(civilTime(c.seconds), c.time);
        // Every case is checked in both directions, so a fault in either function alone shows up.
        EXPECT_EQ(secondsSince1601(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second),
                  c.seconds);
    }
}

TEST(CivilTime, BeforeTheEpoch)
{
    // a local time west of UTC just after the epoch
    EXPECT_EQ(civilTime(-1), (CivilTime{1600, 12, 31, 23, 59, 59}));
    // -86400 is exactly one day back: the start of the day before the epoch.
    EXPECT_EQ(civilTime(-86400), (CivilTime{1600, 12, 31, 0, 0, 0}));
    EXPECT_EQ(secondsSince1601(1600, 12, 31, 23, 59, 59), -1);
}

// Day after day from 1601 to 2500 the date moves on by exactly one, through
// every month end and leap day.
TEST(CivilTime, EveryDayFollowsTheOneBefore)
{
    CivilTime previous = civilTime(0);
    // The count of whole days before 2500-01-01, so the loop's last sample falls on that date.
    const std::int64_t days = secondsSince1601(2500, 1, 1, 0, 0, 0) / 86400;
    for (std::int64_t d = 1; d <= days; ++d) {
        // The 3661 seconds past midnight are 01:01:01, so any slip in the day boundary shows up in
        // the time fields.
        const CivilTime t = civilTime(d * 86400 + 3661);
        ASSERT_EQ(t.hour, 1);
        ASSERT_EQ(t.minute, 1);
        ASSERT_EQ(t.second, 1);
        // Three cases: a day within the month, a month end within the year, and a year end.
        if (previous.day < launcher::daysInMonth(previous.year, previous.month)) {
            ASSERT_EQ(t.year, previous.year);
            ASSERT_EQ(t.month, previous.month);
            ASSERT_EQ(t.day, previous.day + 1) << t;
        } else if (previous.month < 12) {
            ASSERT_EQ(t.year, previous.year);
            ASSERT_EQ(t.month, previous.month + 1) << t;
            ASSERT_EQ(t.day, 1);
        } else {
            ASSERT_EQ(t.year, previous.year + 1) << t;
            ASSERT_EQ(t.month, 1);
            ASSERT_EQ(t.day, 1);
        }
        ASSERT_EQ(secondsSince1601(t.year, t.month, t.day, 1, 1, 1), d * 86400 + 3661);
        // Day d lies d days after Monday 1601-01-01; with Sunday as 0 (2019-03-10 is 0), day 0
        // gives (0 + 1) % 7 = 1.
        ASSERT_EQ(launcher::weekday(t.year, t.month, t.day), (d + 1) % 7); // 1601-01-01 was a Monday
        previous = t;
    }
    EXPECT_EQ(previous, (CivilTime{2500, 1, 1, 1, 1, 1}));
}

TEST(CivilTime, DaysInMonthAndWeekdays)
{
    struct Month {
        std::int64_t year;
        int month, days;
    };
    for (const Month& m : std::vector<Month>{{1900, 2, 28}, {2000, 2, 29}, {2004, 2, 29}, {2019, 2, 28},
                                            {2100, 2, 28}, {2400, 2, 29}, {2019, 4, 30}, {2019, 12, 31},
                                            {2019, 1, 31}, {2019, 11, 30}})
        EXPECT_EQ(launcher::daysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;

    struct Day {
        std::int64_t year;
        int month, day, weekday;
    };
    for (const Day& d : std::vector<Day>{{1601, 1, 1, 1}, {1900, 1, 1, 1}, {1970, 1, 1, 4}, {2000, 1, 1, 6},
                                        {2019, 3, 10, 0}, {2024, 2, 29, 4}, {10000, 1, 1, 6}})
        EXPECT_EQ(launcher::weekday(d.year, d.month, d.day), d.weekday) << d.year << "-" << d.month << "-" << d.day;
}

TEST(SecondsFromTicks, FractionsAreDropped)
{
    struct Case {
        std::uint64_t ticks;
        std::int64_t seconds;
    };
    // Ticks are 10,000,000 per second and the fraction is dropped: 19999999 gives 1, and 2^64 - 1
    // gives 1844674407370.
    const std::vector<Case> cases = {
        {0, 0},
        {9999999, 0},
        {10000000, 1},
        {19999999, 1},
        {131964231039990000ull, 13196423103}, // 2019-03-07 09:05:03.999
        {0xFFFFFFFFFFFFFFFFull, 1844674407370},
    };
    for (const Case& c : cases) EXPECT_EQ(launcher::secondsFromTicks(c.ticks), c.seconds) << c.ticks;
    // The ticks of 09:05:03.999 land on second 3, not 4.
    EXPECT_EQ(civilTime(launcher::secondsFromTicks(131964231039990000ull)), (CivilTime{2019, 3, 7, 9, 5, 3}));
}
