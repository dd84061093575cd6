// Launchers installed in directories whose names a byte-counting, blank-
// splitting or over-eager escaping path handling gets wrong: the agent
// starts under the joined path, and a missing agent is named in full.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/e2e/lookup_fixtures.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e::lookup {
namespace {

struct NameCase {
    const char* name;
    std::wstring directory;   // the installation directory's own name
    std::string literal;      // that name inside the quoted literal of a message
    bool quotedOnCommandLine; // argument zero must be enclosed in quotes
};

const NameCase nameCases[] = {
    {"Blank", L"two words", "two words", true},
    {"TrailingBlank", L"trailing ", "trailing ", true},
    {"LetterOutsideAscii", L"caf\u00e9", "caf\xC3\xA9", false},
    {"GreekLetters", L"\u0391\u03b8\u03ae\u03bd\u03b1", "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", false},
    // White space outside ASCII is neither printable nor a reason to quote.
    {"NoBreakSpace", L"no\u00a0break", "no\\u00a0break", false},
    {"IdeographicSpace", L"wide\u3000space", "wide\\u3000space", false},
    // U+1F600, a surrogate pair in the path's UTF-16 units.
    {"OutsideTheBmp", L"smile\xD83D\xDE00", "smile\xF0\x9F\x98\x80", false},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The launcher, and the agent unless told not to, in a directory of exactly
// the name given: the extended-length form keeps the system from dropping a
// trailing blank from the name, as it does for the last element of a path.
struct NamedInstallation {
    NamedInstallation(const std::wstring& name, bool withAgent)
        : base(L"names"), dir(base / name), launcher(dir + L"\\launcher.exe"), agent(dir + L"\\" + agentName)
    {
        if (!CreateDirectoryW(verbatim(dir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("CreateDirectoryW failed with " + std::to_string(GetLastError()));
        copyFile(builtLauncher(), verbatim(launcher));
        if (withAgent) copyFile(builtAgent(), verbatim(agent));
    }
    // The driver's clean-up names the directory without the extended-length
    // form and would miss one whose name ends in a blank.
    ~NamedInstallation()
    {
        DeleteFileW(verbatim(launcher).c_str());
        DeleteFileW(verbatim(agent).c_str());
        RemoveDirectoryW(verbatim(dir).c_str());
    }
    NamedInstallation(const NamedInstallation&) = delete;
    NamedInstallation& operator=(const NamedInstallation&) = delete;

    TempDir base;
    std::wstring dir, launcher, agent;
};

class LookupNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(LookupNames, AgentStartsUnderTheJoinedPath)
{
    const NameCase& c = GetParam();
    NamedInstallation inst(c.directory, true);
    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(inst.launcher), report));

    const std::string agentExe = utf8(inst.agent);
    EXPECT_EQ(report.argv, (std::vector<std::string>{agentExe, option}));
    const std::string argumentZero = c.quotedOnCommandLine ? "\"" + agentExe + "\"" : agentExe;
    EXPECT_EQ(report.commandLine, argumentZero + " " + option);
    EXPECT_EQ(report.module, agentExe);
}

TEST_P(LookupNames, MissingAgentIsNamedAsAQuotedLiteral)
{
    const NameCase& c = GetParam();
    NamedInstallation inst(c.directory, false);
    const std::string quoted =
        "\"" + doubledBackslashes(inst.base.path()) + "\\\\" + c.literal + "\\\\morvu-saml.exe\"";
    EXPECT_TRUE(failedWith(start(inst.launcher), "exec: " + quoted + ": file does not exist"));
}

INSTANTIATE_TEST_SUITE_P(Directories, LookupNames, ::testing::ValuesIn(nameCases),
                         testing::caseName);

} // namespace
} // namespace launcher::e2e::lookup
