// An agent that is a batch file runs through cmd.exe, which would read
// characters of the address as commands. With a plain address it runs; an
// address carrying any character cmd.exe acts on is refused before anything
// starts, so no command of the caller's can run.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"

namespace launcher::e2e {
namespace {

// A batch agent beside a launcher that has no morvu-saml.exe. It leaves
// ran.txt beside itself as soon as it starts, then echoes the arguments
// cmd.exe hands it to its standard output.
struct BatchInstallation {
    explicit BatchInstallation(const std::wstring& extension = L".bat", const std::wstring& dirName = L"batch")
        : inst(dirName, false), script(inst.agent + extension), ranFile(inst.dir / L"ran.txt")
    {
        writeFile(script, "@echo off\r\n"
                          "type nul > \"%~dp0ran.txt\"\r\n"
                          "echo ran: %*\r\n"
                          "exit /b 0\r\n");
    }
    bool ran() const { return fileExists(ranFile); }

    Installation inst;
    std::wstring script;
    std::wstring ranFile;
};

// The working directory, where a command slipped in through the address
// would leave its marker.
struct Workplace {
    TempDir dir{L"work"};
    std::wstring marker = dir / L"marker.txt";
};

Launch batchLaunch(const BatchInstallation& b, const Workplace& w, const std::string& address,
                   const std::vector<std::wstring>& changes = {})
{
    Launch l = launchOf(b.inst, {address});
    l.workingDirectory = w.dir.path();
    l.environment = environmentWith(changes);
    return l;
}

TEST(RoadBatchAgent, RunsWithAPlainAddress)
{
    BatchInstallation b;
    Workplace w;
    const Outcome o = run(batchLaunch(b, w, "https://idp.example/saml?x=1\r\n"));
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(b.ran());
    EXPECT_EQ(o.out, "ran: --idpUrl=https://idp.example/saml?x=1\r\n");
}

// A directory such as "Program Files (x86)" holds blanks and brackets; the
// agent's own path is where it was installed, not the caller's text.
TEST(RoadBatchAgent, RunsFromADirectoryWithBlanksAndBrackets)
{
    BatchInstallation b(L".bat", L"Program Files (x86)");
    Workplace w;
    const Outcome o = run(batchLaunch(b, w, "https://idp.example/pf"));
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(b.ran());
    EXPECT_EQ(o.out, "ran: --idpUrl=https://idp.example/pf\r\n");
}

TEST(RoadBatchAgent, CommandFileFoundThroughPathext)
{
    BatchInstallation b(L".cmd");
    Workplace w;
    const Outcome o = run(batchLaunch(b, w, "https://idp.example/cmd", {L"PATHEXT=.CMD"}));
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_TRUE(b.ran());
    EXPECT_EQ(o.out, "ran: --idpUrl=https://idp.example/cmd\r\n");
}

// The batch agent's exit code is judged as any agent's.
TEST(RoadBatchAgent, ItsExitCodeIsJudged)
{
    BatchInstallation b;
    writeFile(b.script, "@exit /b 7\r\n");
    Workplace w;
    const Outcome o = run(batchLaunch(b, w, "https://idp.example/seven"));
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, "exit status 7"), "");
}

struct UnsafeCase {
    const char* name;
    std::string address;
};
void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }

class RoadBatchRefusal : public ::testing::TestWithParam<UnsafeCase> {};

TEST_P(RoadBatchRefusal, NoCommandRuns)
{
    for (const wchar_t* extension : {L".bat", L".cmd"}) {
        SCOPED_TRACE(utf8(extension));
        BatchInstallation b(extension);
        Workplace w;
        const Outcome o = run(batchLaunch(b, w, GetParam().address, {L"PATHEXT=.COM;.EXE;.BAT;.CMD"}));
        EXPECT_EQ(o.exitCode, 1u);
        EXPECT_EQ(checkLogLine(o, forkExecMessage(b.script, "invalid argument")), "");
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(b.ran());
        EXPECT_FALSE(fileExists(w.marker));
        EXPECT_FALSE(fileExists(b.inst.dir / L"marker.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadBatchRefusal,
    ::testing::Values(UnsafeCase{"Ampersand", "x&echo.>marker.txt"}, UnsafeCase{"Pipe", "x|echo.>marker.txt"},
                      UnsafeCase{"Redirection", "x>marker.txt"}, UnsafeCase{"InputRedirection", "x<marker.txt"},
                      UnsafeCase{"Percent", "%PATH%"}, UnsafeCase{"Exclamation", "!PATH!"},
                      UnsafeCase{"Caret", "x^&echo.>marker.txt"},
                      UnsafeCase{"QuoteAroundACommand", "x\"&echo pwned>marker.txt&\""},
                      UnsafeCase{"LoneQuote", "a\"b"}, UnsafeCase{"Brackets", "(x)"},
                      UnsafeCase{"ClosingBracket", "x)&echo.>marker.txt"},
                      UnsafeCase{"InnerLineEnd", "x\r\necho.>marker.txt"},
                      UnsafeCase{"InnerLineFeed", "x\necho.>marker.txt"},
                      UnsafeCase{"InnerCarriageReturn", "x\recho.>marker.txt"}),
    [](const ::testing::TestParamInfo<UnsafeCase>& info) { return std::string(info.param.name); });

// What the refusal prevents: handed the same command line, cmd.exe runs the
// command that the address carries.
TEST(RoadBatchAgent, WithoutTheRefusalTheCommandWouldRun)
{
    BatchInstallation b;
    Workplace w;
    Launch direct;
    direct.exe = b.script;
    direct.arguments = L"--idpUrl=x&echo.>marker.txt";
    direct.workingDirectory = w.dir.path();
    const Outcome o = run(direct);
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_TRUE(fileExists(w.marker));
}

} // namespace
} // namespace launcher::e2e
