// The log line's local time, for the zone Wine takes from TZ. Linux's own
// zone database is the independent judge: for the same TZ, localtime_r of a
// second between just before the start and just after the end must give the
// header's date and time digit for digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/console/piped_run.hpp"
#include "tests/console/programs.hpp"
#include "tests/console/scratch_dir.hpp"

namespace launcher::console {
namespace {

// TZ for this process's own localtime_r, put back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const std::string& zone)
    {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

std::tm localTime(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::string header(const std::tm& local)
{
    char text[64];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
    return text;
}

struct Zone {
    const char* tz;
    // The offsets from UTC, in seconds, the zone has in some part of the
    // year. They check the judge: without its zone file, glibc would take
    // an unknown TZ for UTC, and both sides might agree on the wrong thing.
    std::set<long> offsets;
};

std::ostream& operator<<(std::ostream& out, const Zone& zone) { return out << zone.tz; }

class TimeZoneLogLine : public ::testing::TestWithParam<Zone> {};

TEST_P(TimeZoneLogLine, HeaderIsLinuxLocalTimeOfTheRunAndTheMessageFollowsIt)
{
    const Zone& zone = GetParam();
    ScratchDir scratch;
    const auto exe = scratch / "launcher.exe"; // alone: no agent beside it
    std::filesystem::copy_file(builtLauncher(), exe);
    const std::string message =
        "exec: " + quotedPrintable(windowsName(scratch / "morvu-saml.exe")) + ": file does not exist";

    const PipedOutcome o = runPiped(exe, {{"TZ", zone.tz}});
    ASSERT_TRUE(o.ending) << "the launcher did not end; its standard error:\n" << o.err;
    EXPECT_EQ(o.ending->exitCode, 1) << *o.ending;
    EXPECT_EQ(o.out, "");

    // The header is exactly 20 bytes, the message right after it, one line feed.
    ASSERT_EQ(o.err.size(), 20 + message.size() + 1) << o.err;
    EXPECT_EQ(o.err.substr(20), message + "\n");
    const std::string got = o.err.substr(0, 20);

    ScopedTimeZone inZone(zone.tz);
    ASSERT_EQ(zone.offsets.count(localTime(o.startedAt).tm_gmtoff), 1u)
        << "Linux does not know " << zone.tz << " (offset " << localTime(o.startedAt).tm_gmtoff << " s)";
    std::vector<std::string> accepted;
    for (std::time_t t = o.startedAt; t <= o.endedAt; ++t) accepted.push_back(header(localTime(t)));
    std::string list;
    for (const std::string& h : accepted) list += "\n  \"" + h + "\"";
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), got), accepted.end())
        << "header \"" << got << "\" is none of the local times of the run in " << zone.tz << ":" << list;
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneLogLine,
                         ::testing::Values(Zone{"UTC", {0}},
                                           // No daylight time, a half-hour offset.
                                           Zone{"Asia/Kolkata", {19800}},
                                           // No daylight time, a quarter-hour offset.
                                           Zone{"Asia/Kathmandu", {20700}},
                                           // Daylight time in the northern summer.
                                           Zone{"America/New_York", {-18000, -14400}},
                                           // Daylight time in the southern summer, across the new year.
                                           Zone{"Australia/Sydney", {36000, 39600}},
                                           // Far enough from UTC that at every hour of the day one of
                                           // the two has another date than UTC.
                                           Zone{"Pacific/Kiritimati", {50400}},
                                           Zone{"Pacific/Pago_Pago", {-39600}}),
                         [](const ::testing::TestParamInfo<Zone>& info) {
                             std::string name = info.param.tz;
                             for (char& c : name)
                                 if (c == '/') c = '_';
                             return name;
                         });

} // namespace
} // namespace launcher::console
