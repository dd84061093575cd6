#pragma once
// Reading back what the sample agent (tests/agent/morvu_saml.cpp) reports.
// Portable, so the tests on Windows and those on the host share it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::testing {

struct AgentReport {
    std::string commandLine;       // the raw command line, UTF-8
    std::vector<std::string> argv; // as the C runtime split it
    std::string stdinState;        // "at-end", "data" or "error <code>"
    std::string stdinKind, stdoutKind, stderrKind; // null, console, pipe, disk, none, other
    std::string cwd;
    std::string module;
    std::vector<std::string> env; // in the block's order
};

// The first complete report in the text (from "command-line: " to "end");
// nullopt when there is none.
std::optional<AgentReport> parseAgentReport(std::string_view text);

// The value of a name in the report's environment (names compared as the
// system compares them, without regard to ASCII case); nullopt when absent.
std::optional<std::string> environmentValue(const AgentReport& report, std::string_view name);

} // namespace launcher::testing
