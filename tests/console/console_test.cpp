// The real launcher.exe at a console: its standard input, output and error
// on a pseudo-terminal, where Wine gives it a real console. Keys are typed
// into the terminal; the sample agent writes its report into a file
// (MORVU_SAMPLE_REPORT), so what it received is read back without parsing
// the console's drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/agent_report.hpp"
#include "tests/console/console_session.hpp"
#include "tests/console/programs.hpp"
#include "tests/console/scratch_dir.hpp"

namespace launcher::console {
namespace {

using namespace std::chrono_literals;

constexpr auto startTimeout = 60s; // Wine under qemu takes a few seconds to start
constexpr auto echoTimeout = 20s;  // the console echoes keys within milliseconds once it reads
constexpr auto runTimeout = 60s;

const std::string ctrlZ = "\x1a";
const std::string ctrlC = "\x03";
const std::string grinningFace = "\xF0\x9F\x98\x80"; // U+1F600, outside the BMP

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A log line's header, "YYYY/MM/DD HH:MM:SS ", anywhere in a text.
bool holdsLogHeader(const std::string& text)
{
    static const std::regex header(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )");
    return std::regex_search(text, header);
}

// Keys typed at the terminal, then the text whose echo shows that the
// console has taken them (empty: nothing to wait for).
struct Keys {
    std::string keys;
    std::string echo;
};

// Types the steps one after another; a fatal failure when an echo is missing.
void typeKeys(ConsoleSession& session, const std::vector<Keys>& steps)
{
    for (const Keys& step : steps) {
        const std::size_t from = session.received().size();
        session.type(step.keys);
        if (!step.echo.empty())
            ASSERT_TRUE(session.awaitOutput(step.echo, from, echoTimeout))
                << "no echo of " << step.echo << " after typing; the terminal got:\n" << session.received();
    }
}

// An address typed on a line, then Ctrl+Z on the next.
const std::vector<Keys> addressThenCtrlZ = {{"abc", "abc"}, {"\r", ""}, {ctrlZ, "^Z"}, {"\r", ""}};

// The launcher from the build, with the agent beside it, at a console; the
// agent's report goes to a file of the test's own.
struct AtConsole {
    explicit AtConsole(EnvironmentChanges environment = {})
        : reportFile(scratch / "report.txt"), session(builtLauncher(), withReport(std::move(environment), reportFile))
    {
    }

    static EnvironmentChanges withReport(EnvironmentChanges environment, const std::filesystem::path& report)
    {
        environment["MORVU_SAMPLE_REPORT"] = windowsName(report);
        return environment;
    }

    std::optional<testing::AgentReport> report() const { return testing::parseAgentReport(readFile(reportFile)); }

    ScratchDir scratch;
    std::filesystem::path reportFile;
    ConsoleSession session;
};

// --- typed input -------------------------------------------------------------

struct TypedInput {
    const char* name;
    std::vector<Keys> steps;
    std::string expectedOption;
};

std::ostream& operator<<(std::ostream& out, const TypedInput& c) { return out << c.name; }

class ConsoleTyping : public ::testing::TestWithParam<TypedInput> {};

TEST_P(ConsoleTyping, AgentGetsWhatWasTypedUpToCtrlZ)
{
    const TypedInput& c = GetParam();
    AtConsole console;
    ASSERT_TRUE(console.session.awaitConsole(startTimeout)) << console.session.received();
    typeKeys(console.session, c.steps);
    if (HasFatalFailure()) return;

    // No key is typed after the last step: a launcher that read on after
    // Ctrl+Z would wait here until the time is up.
    const auto ending = console.session.awaitEnd(runTimeout);
    ASSERT_TRUE(ending) << "the launcher did not end; the terminal got:\n" << console.session.received();
    EXPECT_EQ(ending->exitCode, 0) << *ending << "\n" << console.session.screenText();

    const auto report = console.report();
    ASSERT_TRUE(report) << "no report from the agent in " << console.reportFile;
    ASSERT_EQ(report->argv.size(), 2u);
    EXPECT_EQ(report->argv[1], c.expectedOption);
    EXPECT_EQ(report->stdoutKind, "console"); // the launcher's own standard output, handed on
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ConsoleTyping,
    ::testing::Values(
        // The line comes with the console's CR LF, which the trimming removes;
        // Ctrl+Z alone on the next line ends the input.
        TypedInput{"LineThenCtrlZOnTheNextLine", addressThenCtrlZ, "--idpUrl=abc"},
        // Ctrl+Z inside a line ends the input there: what follows it on the
        // line, and the line end, are dropped.
        TypedInput{"CtrlZInsideTheLine", {{"abc" + ctrlZ + "def", "def"}, {"\r", ""}}, "--idpUrl=abc"},
        // Nothing before Ctrl+Z: the agent still starts, with an empty address.
        TypedInput{"CtrlZAtOnce", {{ctrlZ, "^Z"}, {"\r", ""}}, "--idpUrl="},
        // Two lines: the line end between them is kept as the console gave it.
        TypedInput{"TwoLinesKeepTheInnerLineEnd",
                   {{"abc", "abc"}, {"\r", ""}, {"def", "def"}, {"\r", ""}, {ctrlZ, "^Z"}, {"\r", ""}},
                   "--idpUrl=abc\r\ndef"},
        // A character outside the BMP reaches the console as a surrogate pair
        // and must reach the agent as its four UTF-8 bytes.
        TypedInput{"CharacterOutsideTheBmp",
                   {{"x" + grinningFace + "y", "y"}, {"\r", ""}, {ctrlZ, "^Z"}, {"\r", ""}},
                   "--idpUrl=x" + grinningFace + "y"},
        // A line longer than one read from the console: the launcher first asks
        // for 512 units, so with one unit in front the 256th pair is cut in
        // two by that read, its halves delivered by two calls.
        TypedInput{"PairSplitBetweenTwoConsoleReads",
                   {{"a" + repeated(grinningFace, 600) + "z", "z"}, {"\r", ""}, {ctrlZ, "^Z"}, {"\r", ""}},
                   "--idpUrl=a" + repeated(grinningFace, 600) + "z"}),
    [](const ::testing::TestParamInfo<TypedInput>& info) { return std::string(info.param.name); });

// --- Ctrl+C ------------------------------------------------------------------

TEST(ConsoleInterrupt, CtrlCWhileWaitingForInputEndsWithStatus2AndNoLogLine)
{
    AtConsole console;
    ASSERT_TRUE(console.session.awaitConsole(startTimeout)) << console.session.received();
    // The console echoes only while a read is waiting for keys, and the
    // launcher's console-event handler is in place before it first reads.
    typeKeys(console.session, {{"abc", "abc"}});
    if (HasFatalFailure()) return;

    const auto pressed = Clock::now();
    console.session.type(ctrlC);
    // A correctness bound, not a speed goal: far longer than the handler
    // needs, far shorter than "never".
    const auto ending = console.session.awaitEnd(10s);
    ASSERT_TRUE(ending) << "Ctrl+C did not end the launcher; the terminal got:\n" << console.session.received();
    EXPECT_EQ(ending->exitCode, 2) << *ending;
    EXPECT_LT(Clock::now() - pressed, 10s);

    console.session.awaitTerminalClosed(5s);
    const std::string screen = console.session.screenText();
    EXPECT_FALSE(holdsLogHeader(screen)) << screen;
    EXPECT_EQ(screen.find("invalid argument"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("/dev/stdin"), std::string::npos) << screen;
    EXPECT_FALSE(std::filesystem::exists(console.reportFile)) << "the agent was started";
}

// The launcher waiting for a slow agent: the agent has written its report
// and sleeps far longer than the test's bound.
class ConsoleInterruptWhileTheAgentRuns : public ::testing::Test {
protected:
    static constexpr auto agentSleep = 20s;

    void SetUp() override
    {
        ASSERT_TRUE(console.session.awaitConsole(startTimeout)) << console.session.received();
        typeKeys(console.session, addressThenCtrlZ);
        if (HasFatalFailure()) return;
        // The agent writes its report before it goes to sleep: once the
        // report is complete, the launcher is waiting for it.
        const auto reportDeadline = Clock::now() + runTimeout;
        while (!console.report() && Clock::now() < reportDeadline) console.session.readFor(50ms);
        ASSERT_TRUE(console.report()) << "the agent did not start; the terminal got:\n" << console.session.screenText();
        beforeInterrupt = console.session.received().size();
    }

    // The launcher ends with 2 well before the agent would, and shows no log
    // line (a launcher that judged the agent's end would log its status).
    void expectEndedByTheInterrupt(Clock::time_point interrupted)
    {
        const auto ending = console.session.awaitEnd(10s);
        ASSERT_TRUE(ending) << "the interrupt did not end the launcher; the terminal got:\n"
                            << console.session.received();
        EXPECT_EQ(ending->exitCode, 2) << *ending;
        EXPECT_LT(Clock::now() - interrupted, 10s) << "the launcher waited for the agent";

        // Whatever of the session is still there (the sleeping agent) goes
        // now, and with it the terminal.
        console.session.killAll();
        console.session.awaitTerminalClosed(5s);
        const std::string afterInterrupt = console.session.received().substr(beforeInterrupt);
        EXPECT_FALSE(holdsLogHeader(afterInterrupt)) << afterInterrupt;
        EXPECT_EQ(afterInterrupt.find("exit status"), std::string::npos) << afterInterrupt;
    }

    AtConsole console{{{"MORVU_SAMPLE_SLEEP_MS", std::to_string(std::chrono::milliseconds(agentSleep).count())}}};
    std::size_t beforeInterrupt = 0;
};

// Typed at the terminal, Ctrl+C reaches every process of the console, the
// agent included, which may end from it before the launcher's handler runs.
TEST_F(ConsoleInterruptWhileTheAgentRuns, CtrlCTypedEndsTheLauncherWithStatus2AndNoLogLine)
{
    const auto pressed = Clock::now();
    console.session.type(ctrlC);
    expectEndedByTheInterrupt(pressed);
}

// The event for the launcher alone: the agent sleeps on, and the launcher
// must not wait for it.
TEST_F(ConsoleInterruptWhileTheAgentRuns, CtrlCForTheLauncherAloneEndsItWithoutWaitingForTheAgent)
{
    const auto interrupted = Clock::now();
    console.session.interruptProgramOnly();
    expectEndedByTheInterrupt(interrupted);
}

// --- the log line on the console ------------------------------------------

// A launcher copied alone into a directory of the test's, so that the agent
// is missing; the directory's name may hold any characters.
struct LoneLauncher {
    explicit LoneLauncher(const std::string& dirName)
    {
        std::filesystem::create_directory(scratch / dirName);
        exe = scratch / dirName / "launcher.exe";
        std::filesystem::copy_file(builtLauncher(), exe);
        missingAgentMessage = "exec: " + quotedPrintable(windowsName(exe.parent_path() / "morvu-saml.exe")) +
                              ": file does not exist";
    }
    ScratchDir scratch;
    std::filesystem::path exe;
    std::string missingAgentMessage;
};

struct FailureAtConsole {
    const char* name;
    std::string dirName;
};

std::ostream& operator<<(std::ostream& out, const FailureAtConsole& c) { return out << c.name; }

class ConsoleLogLine : public ::testing::TestWithParam<FailureAtConsole> {};

TEST_P(ConsoleLogLine, MissingAgentShowsTheLineOnTheTerminal)
{
    LoneLauncher lone(GetParam().dirName);
    ConsoleSession session(lone.exe, {});
    ASSERT_TRUE(session.awaitConsole(startTimeout)) << session.received();
    typeKeys(session, addressThenCtrlZ);
    if (HasFatalFailure()) return;

    const auto ending = session.awaitEnd(runTimeout);
    ASSERT_TRUE(ending) << "the launcher did not end; the terminal got:\n" << session.received();
    EXPECT_EQ(ending->exitCode, 1) << *ending;

    // The console draws the line after the launcher has written it, maybe
    // after the launcher has ended.
    session.awaitTerminalClosed(10s);
    const std::string screen = session.screenText();
    // On a line of its own: header, message, line end.
    const std::regex line(R"((^|\n)\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )" +
                          std::regex_replace(lone.missingAgentMessage, std::regex(R"([\\^$.|?*+()\[\]{}])"), R"(\$&)") +
                          "\n");
    EXPECT_TRUE(std::regex_search(screen, line)) << "expected the line with: " << lone.missingAgentMessage
                                                 << "\nthe terminal shows:\n" << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Failure, ConsoleLogLine,
    ::testing::Values(FailureAtConsole{"PlainPath", "alone"},
                      // The line is UTF-8, the console's code page here 437: bytes handed
                      // to the console as they are would show as other characters.
                      FailureAtConsole{"NonAsciiPath", "alone-\xC3\xA9-\xCE\xA9-\xE4\xB8\xAD"}),
    [](const ::testing::TestParamInfo<FailureAtConsole>& info) { return std::string(info.param.name); });

} // namespace
} // namespace launcher::console
