// A caller that hands the launcher unusual standard handles: handle 0 for
// input or output, standard error on a file, the null device or nothing.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

// Handle 0 is an open stream whose first read fails; the agent is never
// started.
TEST(RoadHandles, InputOnHandleZeroFailsTheRead)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst);
    l.input = Source::zero;
    l.environment = environmentWith({reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, "read /dev/stdin: " + systemMessage(ERROR_INVALID_HANDLE)), "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(reportFile.written());
}

// A launcher started without standard output hands the agent none, and the
// agent's end still decides the launcher's.
struct NoOutputCase {
    const char* name;
    const wchar_t* agentExit;
    DWORD status;
    const char* logMessage; // nullptr: nothing on standard error
};
void PrintTo(const NoOutputCase& c, std::ostream* os) { *os << c.name; }

class RoadNoOutput : public ::testing::TestWithParam<NoOutputCase> {};

TEST_P(RoadNoOutput, AgentGetsNoOutputEither)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, {"https://idp.example/no-out"});
    l.output = Sink::zero;
    l.environment = environmentWith({std::wstring(L"MORVU_SAMPLE_EXIT=") + GetParam().agentExit, reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, GetParam().status);
    if (GetParam().logMessage) EXPECT_EQ(checkLogLine(o, GetParam().logMessage), "");
    else EXPECT_EQ(o.err, "");
    ASSERT_TRUE(reportFile.written());
    const auto report = testing::parseAgentReport(reportFile.bytes());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->stdoutKind, "none");
    ASSERT_EQ(report->argv.size(), 2u);
    EXPECT_EQ(report->argv[1], "--idpUrl=https://idp.example/no-out");
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadNoOutput,
                         ::testing::Values(NoOutputCase{"AgentSucceeds", L"0", 0, nullptr},
                                           NoOutputCase{"AgentFails", L"3", 1, "exit status 3"}),
                         testing::caseName);

// On a file, standard error receives the log line and not one byte more:
// the 20 bytes of date and time, the message and a line feed.
TEST(RoadHandles, ErrorFileReceivesExactlyTheLogLine)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/err-file"});
    l.error = Sink::file;
    l.environment = environmentWith({L"MORVU_SAMPLE_EXIT=3"});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, "exit status 3"), "");
    EXPECT_EQ(o.err.size(), 20u + 13u + 1u);
    EXPECT_TRUE(testing::parseAgentReport(o.out)) << o.out;
}

// Where the log line cannot be seen, the status still tells the failure.
class RoadErrorNowhere : public ::testing::TestWithParam<Sink> {};

TEST_P(RoadErrorNowhere, StatusIsStillOne)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/err-nowhere"});
    l.error = GetParam();
    l.environment = environmentWith({L"MORVU_SAMPLE_EXIT=3"});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_TRUE(testing::parseAgentReport(o.out)) << o.out;
}

// Wine hands INVALID_HANDLE_VALUE to a child as 0, so "invalid" shows the
// same as "zero" here.
INSTANTIATE_TEST_SUITE_P(Cases, RoadErrorNowhere, ::testing::Values(Sink::nul, Sink::zero, Sink::invalid),
                         [](const ::testing::TestParamInfo<Sink>& info) {
                             switch (info.param) {
                             case Sink::nul: return std::string("NullDevice");
                             case Sink::zero: return std::string("HandleZero");
                             default: return std::string("InvalidHandleValue");
                             }
                         });

// The same for a failure before the agent: a missing agent with standard
// error nowhere.
TEST(RoadHandles, MissingAgentWithErrorOnTheNullDevice)
{
    Installation inst(L"inst", false);
    Launch l = launchOf(inst, {"https://idp.example/x"});
    l.error = Sink::nul;
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(o.out, "");
}

} // namespace
} // namespace launcher::e2e
