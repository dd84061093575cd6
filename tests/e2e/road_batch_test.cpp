// An agent that is a batch file runs through cmd.exe, which would read
// characters of the address, and of the agent's own path, as commands. With
// a plain address from a plain directory it runs; an address or a path
// carrying anything cmd.exe would act on is refused before anything starts,
// so no command of the caller's and no program of the wrong name can run.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

// The batch agent's body: it leaves ran.txt beside itself as soon as it
// starts, then echoes the arguments cmd.exe hands it to its standard output.
const std::string batchAgentBody = "@echo off\r\n"
                                   "type nul > \"%~dp0ran.txt\"\r\n"
                                   "echo ran: %*\r\n"
                                   "exit /b 0\r\n";

// A launcher and a batch agent, and no morvu-saml.exe, in a directory of
// exactly the given name inside a scratch directory of the test's own: the
// file found is morvu-saml.exe with the extension appended. Whatever cmd.exe
// might run in the agent's place, reading the agent's path as commands,
// would lie in that scratch directory, where a test can plant it.
struct BatchInstallation {
    explicit BatchInstallation(const std::wstring& extension = L".bat", const std::wstring& directory = L"batch")
        : dir(scratch / directory), launcher(dir + L"\\launcher.exe"), agent(dir + L"\\morvu-saml.exe"),
          script(agent + extension), ranFile(dir + L"\\ran.txt")
    {
        makeDirectory(dir);
        copyFile(builtLauncher(), launcher);
        writeFile(script, batchAgentBody);
    }
    bool ran() const { return fileExists(ranFile); }

    TempDir scratch{L"batch"};
    std::wstring dir;
    std::wstring launcher;
    std::wstring agent; // argument zero of the agent's command line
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
    Launch l;
    l.exe = b.launcher;
    l.pieces = {address};
    l.workingDirectory = w.dir.path();
    l.environment = environmentWith(changes);
    return l;
}

// Argument zero as the launcher writes it: enclosed in double quotes when it
// holds a blank or a tab. The test paths hold no double quote and do not end
// in a backslash, so nothing inside changes.
std::wstring writtenArgumentZero(const std::wstring& path)
{
    return path.find_first_of(L" \t") == std::wstring::npos ? path : L"\"" + path + L"\"";
}

// Batch agents that run: a plain address, a .cmd found through PATHEXT,
// and directories whose names cmd.exe reads without harm once the quoting
// rule encloses the path in double quotes. The agent's own path is where it
// was installed, not the caller's text.
struct RunsCase {
    const char* name;
    std::wstring extension;
    std::wstring directory;
    std::vector<std::wstring> changes; // to the driver's environment
    std::string input;
    std::string address; // as the agent receives it after "--idpUrl="
};
void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class RoadBatchAgentRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(RoadBatchAgentRuns, WithTheAddress)
{
    const RunsCase& c = GetParam();
    BatchInstallation b(c.extension, c.directory);
    Workplace w;
    const Outcome o = run(batchLaunch(b, w, c.input, c.changes));
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(b.ran());
    EXPECT_EQ(o.out, "ran: --idpUrl=" + c.address + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadBatchAgentRuns,
    ::testing::Values(
        RunsCase{"PlainAddress", L".bat", L"batch", {}, "https://idp.example/saml?x=1\r\n",
                 "https://idp.example/saml?x=1"},
        RunsCase{"CommandFileFoundThroughPathext", L".cmd", L"batch", {L"PATHEXT=.CMD"}, "https://idp.example/cmd",
                 "https://idp.example/cmd"},
        // Blanks make the path quoted, and inside the quotes the brackets
        // are plain characters.
        RunsCase{"ProgramFilesX86", L".bat", L"Program Files (x86)", {}, "https://idp.example/pf",
                 "https://idp.example/pf"},
        RunsCase{"ToolsX86", L".bat", L"Tools (x86)", {}, "https://idp.example/tools",
                 "https://idp.example/tools"},
        RunsCase{"NonAsciiLetterAndBlank", L".bat", L"caf\u00E9 b", {}, "https://idp.example/cafe",
                 "https://idp.example/cafe"}),
    testing::caseName);

// The characters cmd.exe acts on are no danger to a program that is not a
// batch file: the sample agent runs from R&D as from anywhere.
TEST(RoadBatchAgent, AProgramInADirectoryWithAnAmpersandRuns)
{
    Installation inst(L"R&D");
    AgentRun ran;
    ASSERT_TRUE(runsAgent(launchOf(inst, {"https://idp.example/rd\r\n"}), ran));
    EXPECT_EQ(ran.report.module, utf8(inst.agent));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[0], utf8(inst.agent));
    EXPECT_EQ(ran.report.argv[1], "--idpUrl=https://idp.example/rd");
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
        EXPECT_FALSE(fileExists(b.dir + L"\\marker.txt"));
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
    testing::caseName);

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

// A directory name that cmd.exe would read as commands, and the program it
// would run instead of the agent, planted below the scratch directory. The
// planted program leaves <its path>.ran if it runs.
struct PathCase {
    const char* name;
    std::wstring directory;
    std::wstring planted;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::wstring> pathCaseChanges = {L"PATHEXT=.COM;.EXE;.BAT;.CMD", L"OS=Windows_NT"};

void plant(const std::wstring& path)
{
    const std::wstring directory = path.substr(0, path.rfind(L'\\'));
    if (!fileExists(directory)) makeDirectory(directory);
    writeFile(path, "@type nul > \"%~f0.ran\"\r\n");
}

class RoadBatchPathRefusal : public ::testing::TestWithParam<PathCase> {};

TEST_P(RoadBatchPathRefusal, NothingRuns)
{
    for (const wchar_t* extension : {L".bat", L".cmd"}) {
        SCOPED_TRACE(utf8(extension));
        BatchInstallation b(extension, GetParam().directory);
        const std::wstring planted = b.scratch / GetParam().planted;
        plant(planted);
        Workplace w;
        const Outcome o = run(batchLaunch(b, w, "https://idp.example/path", pathCaseChanges));
        EXPECT_EQ(o.exitCode, 1u);
        EXPECT_EQ(checkLogLine(o, forkExecMessage(b.script, "invalid argument")), "");
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(b.ran());
        EXPECT_FALSE(fileExists(planted + L".ran"));
    }
}

// What the refusal prevents: handed the launcher's command line, cmd.exe
// runs the planted program.
TEST_P(RoadBatchPathRefusal, WithoutTheRefusalThePlantedProgramWouldRun)
{
    BatchInstallation b(L".bat", GetParam().directory);
    const std::wstring planted = b.scratch / GetParam().planted;
    plant(planted);
    Launch direct;
    direct.exe = b.script;
    direct.commandLine = writtenArgumentZero(b.agent) + L" --idpUrl=https://idp.example/path";
    direct.environment = environmentWith(pathCaseChanges);
    run(direct);
    EXPECT_TRUE(fileExists(planted + L".ran"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadBatchPathRefusal,
    ::testing::Values(
        // Unquoted, the path is cut at the "&" or the "(", and cmd.exe
        // runs <scratch>\R or <scratch>\p, found as a .bat.
        PathCase{"Ampersand", L"R&D", L"R.bat"},
        PathCase{"Brackets", L"p(1)", L"p.bat"},
        // %OS% is expanded even inside double quotes: the path names
        // another directory.
        PathCase{"PercentVariable", L"p %OS% q", L"p Windows_NT q\\morvu-saml.exe.bat"}),
    testing::caseName);

// cmd.exe reads a line of at most 8,191 characters, and is handed the
// command line in two double quotes: a batch agent's command line may have
// 8,189 UTF-16 units. The directories give argument zero without and with
// quotes, and one with a letter that is two bytes and one unit.
constexpr std::size_t batchLineRoom = 8189;

struct LineLimitCase {
    const char* name;
    std::wstring directory;
};
void PrintTo(const LineLimitCase& c, std::ostream* os) { *os << c.name; }

std::size_t addressUnitsAtTheLimit(const BatchInstallation& b)
{
    return batchLineRoom - writtenArgumentZero(b.agent).size() - 1 - std::string("--idpUrl=").size();
}

class RoadBatchLineLimit : public ::testing::TestWithParam<LineLimitCase> {};

// The last unit is a distinct character, so that a line cut short shows.
TEST_P(RoadBatchLineLimit, LineAtTheLimitRuns)
{
    BatchInstallation b(L".bat", GetParam().directory);
    Workplace w;
    const std::string address = std::string(addressUnitsAtTheLimit(b) - 1, 'a') + "Z";
    const Outcome o = run(batchLaunch(b, w, address));
    EXPECT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(b.ran());
    EXPECT_TRUE(o.out == "ran: --idpUrl=" + address + "\r\n")
        << "output of " << o.out.size() << " bytes, expected " << address.size() + 16;
}

TEST_P(RoadBatchLineLimit, OneUnitMoreIsRefused)
{
    BatchInstallation b(L".bat", GetParam().directory);
    Workplace w;
    const std::string address(addressUnitsAtTheLimit(b) + 1, 'a');
    const Outcome o = run(batchLaunch(b, w, address));
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, forkExecMessage(b.script, systemMessage(ERROR_FILENAME_EXCED_RANGE))), "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(b.ran());
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadBatchLineLimit,
                         ::testing::Values(LineLimitCase{"Unquoted", L"batch"},
                                           LineLimitCase{"Quoted", L"Tools (x86)"},
                                           LineLimitCase{"NonAscii", L"caf\u00E9 b"}),
                         testing::caseName);

} // namespace
} // namespace launcher::e2e
