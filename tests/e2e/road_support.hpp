#pragma once
// What the road tests share: a start of an installed launcher; a run that
// should reach the agent, with the agent's report; a second copy of the
// sample agent's report in a file, so that a test can tell whether the agent
// ran at all, whatever became of the launcher's standard output; and the
// message of a refused start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/agent_report.hpp"
#include "tests/e2e/driver.hpp"

namespace launcher::e2e {

// The launcher of an installation, reading these pieces from a pipe.
Launch launchOf(const Installation& inst, std::vector<std::string> pieces = {});

// A run of the launcher that started the sample agent: how it ended, and the
// report the agent wrote to the launcher's standard output.
struct AgentRun {
    Outcome outcome;
    testing::AgentReport report;
};

// Runs the launch into `ran`. A failure, saying why, unless the launcher
// ended with 0, wrote nothing to standard error, and the agent's whole
// report reached standard output.
::testing::AssertionResult runsAgent(const Launch& launch, AgentRun& ran);

// Where the sample agent writes a copy of its report (MORVU_SAMPLE_REPORT).
class ReportFile {
public:
    ReportFile();
    std::wstring setting() const { return L"MORVU_SAMPLE_REPORT=" + path_; }
    bool written() const { return fileExists(path_); }
    std::string bytes() const { return readFile(path_); }

private:
    TempDir dir_{L"report"};
    std::wstring path_;
};

// "fork/exec <path>: <reason>", the message of a refused start.
std::string forkExecMessage(const std::wstring& program, const std::string& reason);

} // namespace launcher::e2e
