/*
 * Shared helpers for the road tests. launchOf points a launch at an installation's launcher and
 * the pipe pieces to write, and leaves every other field at its default. runsAgent runs a launch,
 * keeps the outcome, and accepts it only with exit code 0, empty standard error and a whole parsed
 * report.
 */
#include "tests/e2e/road_support.hpp"

namespace launcher::e2e {

Launch launchOf(const Installation& inst, std::vector<std::string> pieces)
{
    Launch launch;
    launch.exe = inst.launcher;
    launch.pieces = std::move(pieces);
    return launch;
}

::testing::AssertionResult runsAgent(const Launch& launch, AgentRun& ran)
{
    // Stored before any check, so a caller still sees the outcome when the assertion fails.
    ran.outcome = run(launch);
    const Outcome& o = ran.outcome;
    // A report can be tens of kilobytes; its beginning tells what went wrong.
    const std::string outputStart = o.out.substr(0, 300);
    if (o.exitCode != 0)
        return ::testing::AssertionFailure() << "the launcher ended with " << o.exitCode << ", standard error [" << o.err
                                             << "], standard output [" << outputStart << "]";
    if (!o.err.empty()) return ::testing::AssertionFailure() << "standard error is not empty: [" << o.err << "]";
    auto report = testing::parseAgentReport(o.out);
    if (!report) return ::testing::AssertionFailure() << "no whole report in standard output [" << outputStart << "]";
    ran.report = std::move(*report);
    return ::testing::AssertionSuccess();
}

// dir_ is declared before path_, so it is already built when path_ is made from it.
ReportFile::ReportFile() : path_(dir_ / L"report.txt") {}

std::string forkExecMessage(const std::wstring& program, const std::string& reason)
{
    return "fork/exec " + utf8(program) + ": " + reason;
}

} // namespace launcher::e2e
