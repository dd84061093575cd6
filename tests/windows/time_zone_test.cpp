// The system's time-zone information as the fatal log reads it: every
// field that the local time uses taken from GetTimeZoneInformation, and no
// zone at all when the call fails.
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>

#include "core/log/civil_time.hpp"
#include "core/log/local_time.hpp"
#include "core/log/log_line.hpp"
#include "tests/support/case_name.hpp"
#include "tests/windows/stand_in.hpp"
#include "windows/clock.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
// A yearly change rule: wYear stays 0, and wDay holds which occurrence of the weekday in the
// month, 5 standing for the last.
SYSTEMTIME changeAt(WORD month, WORD weekday, WORD occurrence, WORD hour, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME t{};
    t.wMonth = month;
    t.wDayOfWeek = weekday;
    t.wDay = occurrence;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

// Biases are minutes with UTC = local time + bias; newYork's 300 puts standard time five hours
// behind UTC, and daylight time adds its -60.
TIME_ZONE_INFORMATION zone(LONG bias, LONG standardBias, LONG daylightBias, SYSTEMTIME standard = {},
                           SYSTEMTIME daylight = {})
{
    TIME_ZONE_INFORMATION info{};
    info.Bias = bias;
    info.StandardBias = standardBias;
    info.DaylightBias = daylightBias;
    info.StandardDate = standard;
    info.DaylightDate = daylight;
    // The names play no part.
    wcscpy(info.StandardName, L"Standard");
    wcscpy(info.DaylightName, L"Daylight");
    return info;
}

// Daylight from the second Sunday of March at 02:00, standard from the first Sunday of November at
// 02:00.
const TIME_ZONE_INFORMATION newYork = zone(300, 0, -60, changeAt(11, 0, 1, 2), changeAt(3, 0, 2, 2));
// Southern-hemisphere order: standard starts in April and daylight in October, so daylight spans
// the turn of the year.
const TIME_ZONE_INFORMATION sydney = zone(-600, 0, -60, changeAt(4, 0, 1, 3), changeAt(10, 0, 1, 2));
// Zero change dates leave one fixed offset, UTC+5:30.
const TIME_ZONE_INFORMATION kolkata = zone(-330, 0, 0);

// New York's rule as a system may write it: the year and the milliseconds
// of the change dates filled in, which the rule does not use.
TIME_ZONE_INFORMATION withYearAndMilliseconds(TIME_ZONE_INFORMATION info)
{
    info.StandardDate.wYear = info.DaylightDate.wYear = 2007;
    info.StandardDate.wMilliseconds = info.DaylightDate.wMilliseconds = 999;
    return info;
}

// Changes on the last Saturday of October at 01:30:15 and on the third
// Friday of March at 00:45:30, with biases in every field: each field read
// from the wrong place moves one of the moments below.
const TIME_ZONE_INFORMATION madeUp =
    zone(60, 15, -45, changeAt(10, 6, 5, 1, 30, 15), changeAt(3, 5, 3, 0, 45, 30));

struct ZoneAnswer {
    TIME_ZONE_INFORMATION info;
    // TIME_ZONE_ID_INVALID makes readTimeZone give no rule; UNKNOWN, STANDARD and DAYLIGHT all
    // give one.
    DWORD result;
} answer;

// Copies the scripted zone and returns the scripted id.
DWORD WINAPI getTimeZoneInformation(LPTIME_ZONE_INFORMATION info)
{
    // Recorded so a test can check through callLog that the system was asked once.
    logCall("GetTimeZoneInformation");
    *info = answer.info;
    return answer.result;
}

// "2019/03/07 09:05:03" for a UTC moment in the zone read from the system.
std::string localDigits(const std::optional<TimeZoneRule>& rule, int year, int month, int day, int hour, int minute,
                        int second)
{
    // The first 19 characters of a log line are the local date and time.
    const std::string line = logLine(localTime(secondsSince1601(year, month, day, hour, minute, second), rule), "");
    return line.substr(0, 19);
}

class WindowsLayerTimeZone : public ::testing::Test {
protected:
    // Only GetTimeZoneInformation is redirected here; the clock test sets its own entry.
    WindowsLayerTimeZone() { calls().GetTimeZoneInformation = getTimeZoneInformation; }
    StandIns standIns;
};

TEST_F(WindowsLayerTimeZone, FailedCallGivesNoZoneAndTheDigitsOfUtc)
{
    answer = {newYork, TIME_ZONE_ID_INVALID};
    const std::optional<TimeZoneRule> rule = readTimeZone();
    EXPECT_FALSE(rule.has_value());
    // With no rule the digits are those of UTC unchanged.
    EXPECT_EQ(localDigits(rule, 2019, 3, 7, 9, 5, 3), "2019/03/07 09:05:03");
    EXPECT_EQ(callLog(), std::vector<std::string>{"GetTimeZoneInformation"});
}

struct ZoneCase {
    const char* name;
    TIME_ZONE_INFORMATION info;
    DWORD result;
    // Year, month, day, hour, minute and second of the UTC moment.
    int utc[6];
    const char* local;
};
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerTimeZoneDigits : public WindowsLayerTimeZone, public ::testing::WithParamInterface<ZoneCase> {};

// madeUp's standard offset is 60 + 15 = 75 minutes and its daylight offset 60 - 45 = 15. So
// 02:00:30 UTC is 00:45:30 standard time, the daylight change, and shows as 01:45:30.
TEST_P(WindowsLayerTimeZoneDigits, FollowTheRuleTheSystemGives)
{
    const ZoneCase& c = GetParam();
    answer = {c.info, c.result};
    const std::optional<TimeZoneRule> rule = readTimeZone();
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(localDigits(rule, c.utc[0], c.utc[1], c.utc[2], c.utc[3], c.utc[4], c.utc[5]), c.local);
}

// NewYorkSpring: 07:00:00 UTC minus five hours is 02:00 standard time, the change moment, so the
// clock shows 03:00; a second earlier gives 01:59:59. NewYorkAutumn: 06:00 UTC is 02:00 daylight
// time, which turns back to 01:00. NewYorkSummer returns TIME_ZONE_ID_STANDARD yet gets daylight
// time, so the rule, not the id, decides.
INSTANTIATE_TEST_SUITE_P(
    Zones, WindowsLayerTimeZoneDigits,
    ::testing::Values(
        ZoneCase{"OneOffset", kolkata, TIME_ZONE_ID_UNKNOWN, {2019, 3, 7, 9, 5, 3}, "2019/03/07 14:35:03"},
        ZoneCase{"OneOffsetAcrossMidnight", kolkata, TIME_ZONE_ID_UNKNOWN, {2019, 12, 31, 20, 0, 0},
                 "2020/01/01 01:30:00"},
        ZoneCase{"OneOffsetIgnoresTheOtherBiases", zone(-330, -60, -120), TIME_ZONE_ID_UNKNOWN,
                 {2019, 3, 7, 9, 5, 3}, "2019/03/07 14:35:03"},
        ZoneCase{"NewYorkWinter", newYork, TIME_ZONE_ID_STANDARD, {2019, 3, 7, 9, 5, 3}, "2019/03/07 04:05:03"},
        ZoneCase{"NewYorkSummer", newYork, TIME_ZONE_ID_STANDARD, {2019, 7, 1, 0, 0, 0}, "2019/06/30 20:00:00"},
        ZoneCase{"NewYorkBeforeSpring", newYork, TIME_ZONE_ID_DAYLIGHT, {2019, 3, 10, 6, 59, 59},
                 "2019/03/10 01:59:59"},
        ZoneCase{"NewYorkSpring", newYork, TIME_ZONE_ID_DAYLIGHT, {2019, 3, 10, 7, 0, 0}, "2019/03/10 03:00:00"},
        ZoneCase{"NewYorkBeforeAutumn", newYork, TIME_ZONE_ID_DAYLIGHT, {2019, 11, 3, 5, 59, 59},
                 "2019/11/03 01:59:59"},
        ZoneCase{"NewYorkAutumn", newYork, TIME_ZONE_ID_DAYLIGHT, {2019, 11, 3, 6, 0, 0}, "2019/11/03 01:00:00"},
        ZoneCase{"YearOfTheDatesNotUsed", withYearAndMilliseconds(newYork), TIME_ZONE_ID_STANDARD,
                 {2021, 3, 14, 7, 0, 0}, "2021/03/14 03:00:00"},
        ZoneCase{"YearOfTheDatesNotUsedBefore", withYearAndMilliseconds(newYork), TIME_ZONE_ID_STANDARD,
                 {2021, 3, 14, 6, 59, 59}, "2021/03/14 01:59:59"},
        ZoneCase{"SydneySummer", sydney, TIME_ZONE_ID_DAYLIGHT, {2019, 12, 1, 0, 0, 0}, "2019/12/01 11:00:00"},
        ZoneCase{"SydneyWinter", sydney, TIME_ZONE_ID_STANDARD, {2019, 7, 1, 0, 0, 0}, "2019/07/01 10:00:00"},
        ZoneCase{"SydneyBeforeSpring", sydney, TIME_ZONE_ID_STANDARD, {2019, 10, 5, 15, 59, 59},
                 "2019/10/06 01:59:59"},
        ZoneCase{"SydneySpring", sydney, TIME_ZONE_ID_STANDARD, {2019, 10, 5, 16, 0, 0}, "2019/10/06 03:00:00"},
        ZoneCase{"SydneyBeforeAutumn", sydney, TIME_ZONE_ID_DAYLIGHT, {2019, 4, 6, 15, 59, 59},
                 "2019/04/07 02:59:59"},
        ZoneCase{"SydneyAutumn", sydney, TIME_ZONE_ID_DAYLIGHT, {2019, 4, 6, 16, 0, 0}, "2019/04/07 02:00:00"},
        ZoneCase{"MadeUpBeforeDaylight", madeUp, TIME_ZONE_ID_STANDARD, {2019, 3, 15, 2, 0, 29},
                 "2019/03/15 00:45:29"},
        ZoneCase{"MadeUpDaylight", madeUp, TIME_ZONE_ID_STANDARD, {2019, 3, 15, 2, 0, 30}, "2019/03/15 01:45:30"},
        ZoneCase{"MadeUpBeforeStandard", madeUp, TIME_ZONE_ID_DAYLIGHT, {2019, 10, 26, 1, 45, 14},
                 "2019/10/26 01:30:14"},
        ZoneCase{"MadeUpStandard", madeUp, TIME_ZONE_ID_DAYLIGHT, {2019, 10, 26, 1, 45, 15},
                 "2019/10/26 00:30:15"}),
    caseName);

TEST_F(WindowsLayerTimeZone, ClockIsReadInWholeSecondsOfUtc)
{
    struct Clock {
        static void WINAPI at(LPFILETIME now)
        {
            // 2019-03-07 09:05:03.9999999
            const std::uint64_t ticks = 131964231039999999ull;
            // FILETIME counts 100-nanosecond ticks since 1601, split here into its low and high 32
            // bits.
            now->dwLowDateTime = static_cast<DWORD>(ticks);
            now->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
        }
    };
    calls().GetSystemTimeAsFileTime = Clock::at;
    // The seven trailing nines are fractions of a second, so utcNow must truncate to 09:05:03
    // rather than round up.
    EXPECT_EQ(utcNow(), secondsSince1601(2019, 3, 7, 9, 5, 3));
}

} // namespace
} // namespace launcher::win::testing
