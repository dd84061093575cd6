// What the agent is given besides its argument: the caller's standard output
// as its own, the null device for its standard input and error, the
// caller's working directory; and where it is taken from.
#include <gtest/gtest.h>

#include "tests/e2e/road_support.hpp"

namespace launcher::e2e {
namespace {

// The report the agent wrote to its standard output reaches the caller as
// the very bytes the agent wrote (its copy in the report file), and nothing
// of the agent's standard error does.
TEST(RoadStreams, AgentOutputReachesTheCallerByteForByte)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, {"https://idp.example/out\r\n"});
    l.environment = environmentWith({reportFile.setting()});
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    ASSERT_TRUE(reportFile.written());
    EXPECT_EQ(ran.outcome.out, reportFile.bytes());
    // The sample agent writes a line to its standard error every time.
    EXPECT_EQ(ran.outcome.err, "");
    EXPECT_EQ(ran.report.stdoutKind, "pipe");
    EXPECT_EQ(ran.report.stderrKind, "null");
    EXPECT_EQ(ran.report.stdinKind, "null");
    EXPECT_EQ(ran.report.stdinState, "at-end");
}

TEST(RoadStreams, OutputFileReceivesTheReport)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, {"https://idp.example/file-out"});
    l.output = Sink::file;
    l.environment = environmentWith({reportFile.setting()});
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    ASSERT_TRUE(reportFile.written());
    EXPECT_EQ(ran.outcome.out, reportFile.bytes());
    EXPECT_EQ(ran.report.stdoutKind, "disk");
}

// The caller's working directory holds a program of the agent's name, and
// is also first on the search path; the agent still comes from the
// launcher's directory, and runs in the caller's working directory.
TEST(RoadStreams, AgentRunsInTheCallersDirectoryButComesFromTheLaunchers)
{
    Installation inst;
    TempDir work(L"work");
    copyFile(builtAgent(), work / L"morvu-saml.exe");
    Launch l = launchOf(inst, {"https://idp.example/cwd"});
    l.workingDirectory = work.path();
    l.environment = environmentWith({L"PATH=" + work.path()});
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    EXPECT_EQ(ran.report.module, utf8(inst.agent));
    EXPECT_EQ(ran.report.cwd, utf8(work.path()));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[0], utf8(inst.agent));
}

// Without an agent beside the launcher, one in the working directory or on
// the search path is no stand-in for it.
TEST(RoadStreams, AgentElsewhereIsNeverUsed)
{
    Installation inst(L"inst", false);
    TempDir work(L"work");
    copyFile(builtAgent(), work / L"morvu-saml.exe");
    Launch l = launchOf(inst, {"https://idp.example/cwd"});
    l.workingDirectory = work.path();
    l.environment = environmentWith({L"PATH=" + work.path()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(checkLogLine(o, "exec: " + quotedPlainPath(inst.agent) + ": file does not exist"), "");
}

} // namespace
} // namespace launcher::e2e
