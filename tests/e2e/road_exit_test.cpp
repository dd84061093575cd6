// How the agent's end becomes the launcher's: 0 for 0, else one log line
// "exit status N" with N signed, and 1; the agent's output delivered first.
// And a missing agent, which is found out only after the input is read.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

struct ExitCase {
    const char* name;
    const wchar_t* agentExit; // as MORVU_SAMPLE_EXIT takes it
    const char* printed;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class RoadAgentExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RoadAgentExit, BecomesOneLogLineAndStatusOne)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, {"https://idp.example/exit"});
    l.environment = environmentWith({std::wstring(L"MORVU_SAMPLE_EXIT=") + GetParam().agentExit, reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, std::string("exit status ") + GetParam().printed), "");
    ASSERT_TRUE(reportFile.written());
    EXPECT_EQ(o.out, reportFile.bytes());
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadAgentExit,
                         ::testing::Values(ExitCase{"One", L"1", "1"}, ExitCase{"Three", L"3", "3"},
                                           ExitCase{"StillActiveCode", L"259", "259"},
                                           ExitCase{"AccessViolationCode", L"0xC0000005", "-1073741819"},
                                           ExitCase{"AllBitsSet", L"0xFFFFFFFF", "-1"},
                                           ExitCase{"TopBitAlone", L"0x80000000", "-2147483648"},
                                           ExitCase{"LargestPositive", L"0x7FFFFFFF", "2147483647"}),
                         testing::caseName);

TEST(RoadExit, AgentSuccessIsSilentSuccess)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/ok"});
    l.environment = environmentWith({L"MORVU_SAMPLE_EXIT=0"});
    AgentRun ran;
    EXPECT_TRUE(runsAgent(l, ran));
}

// With standard error on the same pipe as standard output, the order of
// the bytes shows that the agent's whole report came before the log line.
TEST(RoadExit, AgentOutputComesBeforeTheLogLine)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, {"https://idp.example/order"});
    l.error = Sink::shared;
    l.environment = environmentWith({L"MORVU_SAMPLE_EXIT=3", reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    ASSERT_TRUE(reportFile.written());
    const std::string report = reportFile.bytes();
    ASSERT_EQ(o.out.substr(0, report.size()), report) << o.out;
    Outcome lineOnly = o;
    lineOnly.err = o.out.substr(report.size());
    EXPECT_EQ(checkLogLine(lineOnly, "exit status 3"), "");
}

// The agent's exit code is known only once it has ended: a slow agent's
// code is still the one reported.
TEST(RoadExit, TheLauncherWaitsForTheAgentToEnd)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/slow"});
    l.environment = environmentWith({L"MORVU_SAMPLE_SLEEP_MS=1500", L"MORVU_SAMPLE_EXIT=42"});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, "exit status 42"), "");
}

// An agent that does not end keeps the launcher waiting without a word;
// what the agent wrote has reached the caller all the same.
TEST(RoadExit, AnAgentThatDoesNotEndKeepsTheLauncherWaiting)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/endless"});
    l.environment = environmentWith({L"MORVU_SAMPLE_SLEEP_MS=30000"});
    l.timeoutMs = 5000;
    const Outcome o = run(l);
    EXPECT_TRUE(o.timedOut);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(testing::parseAgentReport(o.out)) << o.out;
}

// The agent is looked up only after the input has ended: every piece was
// taken and the pipe was being closed before the launcher ended.
TEST(RoadExit, MissingAgentIsReportedAfterTheInputWasRead)
{
    Installation inst(L"inst", false);
    Launch l = launchOf(inst, {"https://idp", ".example", "/missing", "\r\n"});
    l.holdOpenMs = 500;
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(checkLogLine(o, "exec: " + quotedPlainPath(inst.agent) + ": file does not exist"), "");
    EXPECT_EQ(o.piecesAccepted, l.pieces.size());
    EXPECT_TRUE(o.inputClosedBeforeEnd);
}

} // namespace
} // namespace launcher::e2e
