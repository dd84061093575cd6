// The real launcher.exe at a console: its standard input, output and error
// on a pseudo-terminal, where Wine gives it a real console. Keys are typed
// into the terminal; the sample agent writes its report into a file
// (MORVU_SAMPLE_REPORT), so what it received is read back without parsing
// the console's drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/agent_report.hpp"
#include "tests/support/case_name.hpp"
#include "tests/console/console_session.hpp"
#include "tests/console/programs.hpp"
#include "tests/console/scratch_dir.hpp"
#include "tests/console/typed_text.hpp"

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
// console has taken them (empty: nothing to wait for). A long text is typed
// in pieces instead, each after the echo of the one before
// (ConsoleSession::typeText), its echo known from the text itself.
struct Keys {
    std::string keys;
    std::string echo;
    bool longText = false;
};

Keys longText(std::string text) { return {std::move(text), "", true}; }

// Types the steps one after another; a fatal failure when an echo is missing.
void typeKeys(ConsoleSession& session, const std::vector<Keys>& steps)
{
    for (const Keys& step : steps) {
        if (step.longText) {
            ASSERT_TRUE(session.typeText(step.keys, echoTimeout))
                << "a piece of the long text was not echoed; the terminal got:\n" << session.received();
            continue;
        }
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
// agent's report goes to a file of the test's own. With traceConsole, Wine
// traces its console calls (WINEDEBUG=trace+console) into traceFile, which
// is then the standard error of the launcher and of Wine's processes for it
// (Wine writes its traces to the Unix standard error; on the terminal they
// would mix with the console's drawing).
struct AtConsole {
    explicit AtConsole(EnvironmentChanges environment = {}, bool traceConsole = false)
        : reportFile(scratch / "report.txt"), traceFile(scratch / "wine-trace.txt"),
          session(builtLauncher(), withReport(std::move(environment), reportFile, traceConsole),
                  traceConsole ? traceFile : std::filesystem::path())
    {
    }

    static EnvironmentChanges withReport(EnvironmentChanges environment, const std::filesystem::path& report,
                                         bool traceConsole)
    {
        environment["MORVU_SAMPLE_REPORT"] = windowsName(report);
        if (traceConsole) environment["WINEDEBUG"] = "-all,trace+console";
        return environment;
    }

    std::optional<testing::AgentReport> report() const { return testing::parseAgentReport(readFile(reportFile)); }

    ScratchDir scratch;
    std::filesystem::path reportFile;
    std::filesystem::path traceFile;
    ConsoleSession session;
};

// One ReadConsoleW call as Wine's trace shows it on entry:
// "0024:trace:console:ReadConsoleW (0000000C,0064AE9C,512,0064ABEC,00000000)",
// the thread first, the count of units asked for third. Only the launcher
// reads the console in these tests (the agent's standard input is the null
// device).
struct ConsoleRead {
    std::string thread;
    unsigned long unitsAsked;
};

std::vector<ConsoleRead> consoleReadsIn(const std::string& trace)
{
    static const std::regex call(R"((^|\n)([0-9a-f]+):trace:console:ReadConsoleW \([0-9A-Fa-f]+,[0-9A-Fa-f]+,(\d+),)");
    std::vector<ConsoleRead> reads;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), call); it != std::sregex_iterator(); ++it)
        reads.push_back({(*it)[2].str(), std::stoul((*it)[3].str())});
    return reads;
}

// The launcher's first read of standard input offers 512 bytes
// (core/input/read_all.hpp), so its first ReadConsoleW asks for 512 units.
constexpr std::size_t firstConsoleReadUnits = 512;

// A line longer than one read from the console, built so that the 512 units
// of the launcher's first console read end with the high half of a pair:
// one unit in front, then pairs, so unit 511 is the high half of the 256th.
const std::string lineWithACutPair = "a" + repeated(grinningFace, 600) + "z";

// --- typed input -------------------------------------------------------------

struct TypedInput {
    const char* name;
    std::vector<Keys> steps;
    std::string expectedOption;
    // The case exists to show a surrogate pair cut between two of the
    // launcher's console reads: the console calls are traced, and the case
    // fails unless they cut this line's pair (see expectPairCutBetweenReads).
    bool showsPairCutBetweenReads = false;
};

std::ostream& operator<<(std::ostream& out, const TypedInput& c) { return out << c.name; }

class ConsoleTyping : public ::testing::TestWithParam<TypedInput> {};

// That the agent got lineWithACutPair whole shows the launcher joined the
// halves of a pair only if the pair was in fact cut between two console
// reads; nothing else in the case would notice if it never was (a text one
// unit shorter, a first read of another size). Two checks make sure it was:
//  - the arithmetic: in the line's UTF-16 form, the last of the first read's
//    512 units is a high surrogate and the next unit its low half;
//  - the launcher's actual calls, from Wine's trace: its first ReadConsoleW
//    asked for those 512 units and another call followed. A line-input read
//    returns only once Enter is typed, with the whole line held by the
//    console, so a read that asks for fewer units than the line has gets
//    exactly that many: the first call delivered the high half as its last
//    unit, a later call the low half.
void expectPairCutBetweenReads(const AtConsole& console)
{
    const std::u16string units = utf16Units(lineWithACutPair + "\r\n");
    ASSERT_GT(units.size(), firstConsoleReadUnits);
    EXPECT_TRUE(isHighSurrogate(units[firstConsoleReadUnits - 1]) && isLowSurrogate(units[firstConsoleReadUnits]))
        << "the line's units " << firstConsoleReadUnits - 1 << " and " << firstConsoleReadUnits
        << " are not the two halves of a pair";

    const std::string trace = readFile(console.traceFile);
    const std::vector<ConsoleRead> reads = consoleReadsIn(trace);
    ASSERT_FALSE(reads.empty()) << "no ReadConsoleW in Wine's trace " << console.traceFile;
    EXPECT_EQ(reads[0].unitsAsked, firstConsoleReadUnits) << "the launcher's first console read";
    const auto byLauncher = std::count_if(reads.begin(), reads.end(),
                                          [&](const ConsoleRead& r) { return r.thread == reads[0].thread; });
    EXPECT_GE(byLauncher, 2) << "no console read after the first, for the pair's low half";
}

TEST_P(ConsoleTyping, AgentGetsWhatWasTypedUpToCtrlZ)
{
    const TypedInput& c = GetParam();
    AtConsole console({}, c.showsPairCutBetweenReads);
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
    if (c.showsPairCutBetweenReads) expectPairCutBetweenReads(console);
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
        // two by that read, its halves delivered by two calls. Typed in pieces
        // (one line still: Enter only at its end), so that no character is cut
        // on its way through the terminal.
        TypedInput{"PairSplitBetweenTwoConsoleReads",
                   {longText(lineWithACutPair), {"\r", ""}, {ctrlZ, "^Z"}, {"\r", ""}},
                   "--idpUrl=" + lineWithACutPair,
                   true}),
    testing::caseName);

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
    testing::caseName);

} // namespace
} // namespace launcher::console
