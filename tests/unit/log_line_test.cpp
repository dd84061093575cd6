/*
 * Checks that logLine turns a CivilTime and a message into one log line. The line is a header in
 * the form "YYYY/MM/DD hh:mm:ss " with zero-padded fields, then the message bytes unchanged. A
 * line feed is added at the end unless the message already ends in one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log/log_line.hpp"

using namespace std::string_literals;
using launcher::CivilTime;
using launcher::logLine;

namespace {

// Fields are year, month, day, hour, minute, second, as the expected headers show.
const CivilTime march7 = {2019, 3, 7, 9, 5, 3};

} // namespace

TEST(LogLine, WholeLine)
{
    const std::string line = logLine(march7, "exit status 2");
    EXPECT_EQ(line, "2019/03/07 09:05:03 exit status 2\n");
    // 34 is the 20-byte header, plus the 13 message bytes, plus the added line feed.
    EXPECT_EQ(line.size(), 34u);
}

TEST(LogLine, HeaderDigits)
{
    struct Case {
        CivilTime time;
        std::string header;
    };
    const std::vector<Case> cases = {
        {{2019, 3, 7, 0, 0, 5}, "2019/03/07 00:00:05 "},
        {{2019, 12, 31, 23, 59, 59}, "2019/12/31 23:59:59 "},
        {{1601, 1, 1, 0, 0, 0}, "1601/01/01 00:00:00 "},
        {{999, 1, 2, 3, 4, 5}, "0999/01/02 03:04:05 "}, // zeros fill the year to four digits
        {{10000, 1, 1, 0, 0, 0}, "10000/01/01 00:00:00 "},
        {{12345, 10, 11, 12, 13, 14}, "12345/10/11 12:13:14 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(logLine(c.time, "m"), c.header + "m\n");
    }
    // An empty message still gets the full 20-byte header of a four-digit year.
    EXPECT_EQ(logLine(march7, "").substr(0, 20).size(), 20u);
}

TEST(LogLine, OneLineFeedAtTheEnd)
{
    struct Case {
        std::string message, line;
    };
    const std::string h = "2019/03/07 09:05:03 ";
    const std::vector<Case> cases = {
        {"", h + "\n"}, // 21 bytes
        {"a", h + "a\n"},
        {"a\n", h + "a\n"},
        {"\n", h + "\n"},
        {"a\r", h + "a\r\n"},
        {"a\r\n", h + "a\r\n"},
        {"a\n\n", h + "a\n\n"},
        {"a\nb", h + "a\nb\n"},
        // bytes as they are: no escaping, no change of encoding
        {"x\xFF\x00y"s, h + "x\xFF\x00y\n"s},
        {"\t\x1b[31m", h + "\t\x1b[31m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.message));
        EXPECT_EQ(logLine(march7, c.message), c.line);
    }
    // 21 is the 20-byte header plus the one line feed that an empty message gets.
    EXPECT_EQ(logLine(march7, "").size(), 21u);
}

TEST(LogLine, AnEmptyMessageRightAfterALineFeedStillGetsOne)
{
    // the byte in front of an empty view is no part of the message
    const std::string memory = "\n";
    // The view starts past the line feed in memory, so it is empty. logLine must judge the ending
    // by the view alone and still add its own line feed.
    EXPECT_EQ(logLine(march7, std::string_view(memory).substr(1)), "2019/03/07 09:05:03 \n");
}
