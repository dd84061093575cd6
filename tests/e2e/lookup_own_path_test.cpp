// The launcher's own path as the system reports it, and the agent's path
// joined from it: in a drive's root, in a short directory, and when the
// caller named the launcher with forward slashes, extra separators or
// another case. The agent is taken from there and from nowhere else.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "tests/e2e/lookup_fixtures.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e::lookup {
namespace {

TEST(LookupOwnPath, LauncherInADriveRoot)
{
    TempDir root(L"root");
    OwnDrive drive(root.path());
    copyFile(builtLauncher(), root / L"launcher.exe");
    copyFile(builtAgent(), root / agentName);

    // One separator between the root and the name, not two.
    const std::string agentExe = utf8(drive.drive()) + "\\morvu-saml.exe";
    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(drive.drive() + L"\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{agentExe, option}));
    EXPECT_EQ(report.module, agentExe);
}

TEST(LookupOwnPath, MissingAgentInADriveRoot)
{
    TempDir root(L"root");
    OwnDrive drive(root.path());
    copyFile(builtLauncher(), root / L"launcher.exe");

    EXPECT_TRUE(failedWith(start(drive.drive() + L"\\launcher.exe"),
                           "exec: \"" + utf8(drive.drive()) + "\\\\morvu-saml.exe\": file does not exist"));
}

TEST(LookupOwnPath, LauncherInAShortDirectory)
{
    TempDir root(L"short");
    OwnDrive drive(root.path());
    makeDirectory(root / L"a");
    copyFile(builtLauncher(), root / L"a\\launcher.exe");
    copyFile(builtAgent(), root / L"a\\morvu-saml.exe");

    const std::string agentExe = utf8(drive.drive()) + "\\a\\morvu-saml.exe";
    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(drive.drive() + L"\\a\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{agentExe, option}));
}

// A directory inside the one of the built programs, so on the drive they
// lie on (Z: for a Unix path), for starts under names spelt in other ways.
class ScratchBesideBuild {
public:
    ScratchBesideBuild()
    {
        static std::atomic<unsigned> counter{0};
        path_ = binDir() + L"\\lookup-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        makeDirectory(path_);
    }
    ~ScratchBesideBuild() { removeTree(path_); }
    ScratchBesideBuild(const ScratchBesideBuild&) = delete;
    ScratchBesideBuild& operator=(const ScratchBesideBuild&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

std::wstring replaced(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::wstring::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

struct SpellingCase {
    const char* name;
    // The name the caller gives CreateProcessW for a file in `dir`.
    std::function<std::wstring(const std::wstring& dir, const std::wstring& file)> spell;
    // The path the system then reports for the file, where it is known
    // beforehand.
    std::function<std::wstring(const std::wstring& path)> reported;
};

void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }

// Upper case, but for a lower-case drive letter.
std::wstring otherCase(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
    text[0] = static_cast<wchar_t>(towlower(text[0]));
    return text;
}

std::wstring same(const std::wstring& path) { return path; }

const SpellingCase spellingCases[] = {
    {"ForwardSlashes",
     [](const std::wstring& dir, const std::wstring& file) { return replaced(dir + L"\\" + file, L"\\", L"/"); },
     same},
    {"RepeatedSeparatorsAndDotElements",
     [](const std::wstring& dir, const std::wstring& file) { return replaced(dir, L"\\", L"//./") + L"/./" + file; },
     same},
    // Wine gives some elements back in their stored case (those that fit
    // the 8.3 form, such as WORK or PROBE.EXE) and keeps the caller's case
    // for the others; the launcher takes the answer as it comes.
    {"OtherCase", [](const std::wstring& dir, const std::wstring& file) { return otherCase(dir + L"\\" + file); },
     nullptr},
};

class LookupSpelling : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(LookupSpelling, AgentPathIsTheCleanedJoin)
{
    const SpellingCase& c = GetParam();
    ScratchBesideBuild scratch;
    const std::wstring& dir = scratch.path();
    copyFile(builtLauncher(), dir + L"\\launcher.exe");
    copyFile(builtAgent(), dir + L"\\" + agentName);
    copyFile(builtAgent(), dir + L"\\probe.exe");

    // What GetModuleFileNameW reports for a program started under such a
    // name: the sample agent, started that way, tells its own.
    Launch probe;
    probe.exe = c.spell(dir, L"probe.exe");
    const auto probed = testing::parseAgentReport(run(probe).out);
    ASSERT_TRUE(probed) << utf8(probe.exe);
    const std::string& module = probed->module;
    if (c.reported) {
        EXPECT_EQ(module, utf8(c.reported(dir + L"\\probe.exe")));
    }

    const std::wstring launcher = c.spell(dir, L"launcher.exe");
    const std::string agentExe = module.substr(0, module.rfind('\\')) + "\\morvu-saml.exe";
    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(launcher), report)) << utf8(launcher);
    EXPECT_EQ(report.argv, (std::vector<std::string>{agentExe, option}));
}

INSTANTIATE_TEST_SUITE_P(Names, LookupSpelling, ::testing::ValuesIn(spellingCases),
                         testing::caseName);

TEST(LookupOwnPath, AgentIsNeverTakenFromTheWorkingDirectoryOrTheSearchPath)
{
    Installation inst(L"alone", false);
    TempDir elsewhere(L"elsewhere");
    copyFile(builtAgent(), elsewhere / agentName);

    Launch launch;
    launch.exe = inst.launcher;
    launch.pieces = {address};
    launch.workingDirectory = elsewhere.path();
    launch.environment = environmentWith({L"PATH=" + elsewhere.path()});
    EXPECT_TRUE(failedWith(run(launch), "exec: " + quotedPlainPath(inst.agent) + ": file does not exist"));
}

} // namespace
} // namespace launcher::e2e::lookup
