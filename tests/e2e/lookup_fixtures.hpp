#pragma once
// What the tests of the launcher's own path and of the agent's lookup need
// beside the driver: one start with a fixed address, the two ways a run can
// end (the agent ran, or one log line), directories of an exact path
// length, and the Unix side of Wine for what the Windows calls under Wine
// cannot make: symbolic links (CreateSymbolicLinkW reports success and
// makes nothing), a drive of the test's own (DefineDosDeviceW makes a name
// that file calls do not follow) and a start from a path longer than
// CreateProcessW accepts.
//
// Wine runs a Unix program handed to CreateProcessW natively, without a
// process handle, its standard handles or its exit code; so a shell script
// does the work and leaves its status in a file the test waits for.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/agent_report.hpp"
#include "tests/e2e/driver.hpp"

namespace launcher::e2e::lookup {

inline const std::string address = "https://idp.example.com/sso";
inline const std::string option = "--idpUrl=" + address;
inline const std::wstring agentName = L"morvu-saml.exe";

// One start of `exe` with the address and a line end on a pipe, in the
// driver's environment or in exactly `environment`.
Outcome start(const std::wstring& exe, const std::optional<std::vector<std::wstring>>& environment = std::nullopt);

// The launcher started the agent, which reported and ended with 0, and the
// launcher wrote nothing of its own.
::testing::AssertionResult ranAgent(const Outcome& outcome, testing::AgentReport& report);

// The launcher ended with 1 after exactly one log line with `message`, and
// nothing reached standard output.
::testing::AssertionResult failedWith(const Outcome& outcome, const std::string& message);

// The same for a message that begins with `head` and goes on with some
// text on the same line.
::testing::AssertionResult failedWithMessageStarting(const Outcome& outcome, const std::string& head);

// The outcome of starting `application` under `commandLine` in exactly
// `environment`, with the standard handles the launcher gives its agent
// (the null device for input and error, a pipe for output); for what the
// system makes of a start the launcher hands it.
Outcome startAs(const std::wstring& application, const std::wstring& commandLine,
                const std::vector<std::wstring>& environment);

// An ASCII text as it stands inside a quoted literal: each backslash
// doubled (the test writes the quotes and any other character itself).
std::string doubledBackslashes(const std::wstring& asciiText);

// The driver's environment with PATHEXT set to exactly `value` (an empty
// value stays as the entry "PATHEXT="), or without PATHEXT for nullopt.
std::vector<std::wstring> environmentWithPathext(const std::optional<std::wstring>& value);

// The code the system gives for FindFirstFileW on `path` (which must fail).
DWORD findFirstFileCode(const std::wstring& path);

// The code CreateProcessW gives when asked to start `path` (which must
// fail); the caller keeps `path` under 1,028 units, beyond which Wine's
// CreateProcessW brings the calling process down.
DWORD createProcessCode(const std::wstring& path);

// Makes directories below `base` (ASCII names of at most 100 characters)
// and gives the deepest, chosen so that it, one "\" and `leafName` are
// exactly `length` UTF-16 units.
std::wstring directoryForLength(const std::wstring& base, std::size_t length, const std::wstring& leafName);

// A drive path in the form the system takes as it stands: no length limit,
// and no trailing blank or dot dropped from its last element.
std::wstring verbatim(const std::wstring& path);

// --- the Unix side of Wine ------------------------------------------------------
std::string unixPath(const std::wstring& windowsPath);
std::string shellQuoted(const std::string& text);

struct ShellResult {
    int status = -1;
    std::string output; // standard output and error of the script
};
// Runs `script` with /bin/sh outside Wine and waits for it to end.
ShellResult runShell(const std::string& script);

// A symbolic link made with ln -s, and removed again with rm: Wine's own
// deletion does not reach a link whose target is missing.
class SymbolicLink {
public:
    SymbolicLink(const std::wstring& link, const std::string& unixTarget);
    ~SymbolicLink();
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;

private:
    std::string link_;
};

// A drive letter of the prefix that is the root of `directory`, for as long
// as the object lives (a link in the prefix's dosdevices, as winecfg makes
// one). The letter is taken from those no one else uses at the moment.
class OwnDrive {
public:
    explicit OwnDrive(const std::wstring& directory);
    ~OwnDrive();
    OwnDrive(const OwnDrive&) = delete;
    OwnDrive& operator=(const OwnDrive&) = delete;
    // "M:" and the like.
    const std::wstring& drive() const { return drive_; }

private:
    std::string link_;
    std::wstring drive_;
};

// Starts `exe` as a shell would (wine and the Unix path), with standard
// input from /dev/null and both output streams collected; for an executable
// path longer than CreateProcessW under Wine accepts.
Outcome startFromShell(const std::wstring& exe);

} // namespace launcher::e2e::lookup
