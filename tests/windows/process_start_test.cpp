// The agent's start: the null devices, the environment, the refusals of
// the command line, the handle copies, CreateProcessW's arguments, and what
// is closed, in which order, on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/result_parts.hpp"
#include "core/error.hpp"
#include "tests/windows/fake_processes.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/process.hpp"
#include "windows/process_start.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
using launcher::testing::parts;

// Serves as both the path and argument zero unless a test sets them apart. Its .exe ending keeps
// it clear of the batch-file refusals.
const std::string agent = "C:\\Tools\\morvu-saml.exe";

// Opened in this order on every start: first the null input, then the null output, which the agent
// also gets as standard error.
const std::vector<std::string> nullDevicesOpened = {
    "CreateFileW NUL 0x80000000 0x3 NULL 3 0x80 NULL",
    "CreateFileW NUL 0x40000000 0x3 NULL 3 0x80 NULL",
};
// The block is read after both null devices are open. It is freed only when the system gave one,
// as the missing-block environment case checks.
const std::vector<std::string> environmentRead = {"GetEnvironmentStringsW", "FreeEnvironmentStringsW"};
// Closed input first, after the lock is released, on success and on every refusal or failure that
// comes after both opens.
const std::vector<std::string> nullDevicesClosed = {"CloseHandle NUL-in", "CloseHandle NUL-out"};

// Concatenates expected log fragments in the order given.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each test starts with fake processes and a named stdout handle, so log lines show names like
// stdout and copy of stdout rather than raw values.
class WindowsLayerStart : public ::testing::Test {
protected:
    WindowsLayerStart()
    {
        useFakeProcesses();
        nameHandle(outputHandle, "stdout");
    }

    // The launcher's command for an address, with its standard output.
    Command command(const std::string& address, const std::string& path = agent)
    {
        // prepareCommand makes argument zero the path. Tests that change c.path afterwards set the
        // file found apart from argument zero.
        Command c = prepareCommand(path, {"--idpUrl=" + address});
        // The command keeps the address of output, so a test may change output's handle or kind
        // even after calling command.
        c.stdOut = &output;
        return c;
    }

    // Turns one start into a single string, either started or the error text with system codes
    // turned into messages, so each failure is checked by its exact wording.
    std::string startMessage(const Command& c)
    {
        auto [record, err] = parts(startProcess(c));
        return err ? err.message(systemMessage) : "started";
    }

    StandIns standIns;
    const HANDLE outputHandle = fakeHandle(70);
    Stream output{outputHandle, StreamKind::file, "/dev/stdout"};
};

TEST_F(WindowsLayerStart, OpensCopiesCreatesThenClosesAllButTheProcessInOrder)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    {
        // The record lives only inside this block, so what destroying it closes can be checked on
        // its own afterwards.
        auto [record, err] = parts(startProcess(command("https://idp.example/sso")));
        ASSERT_FALSE(err) << err.message(systemMessage);
        EXPECT_EQ(record->id, 4242u);
        EXPECT_EQ(record->process.get(), process());
        // Copies are made in input, output, error order and closed in reverse. The thread handle
        // is closed right after creation, and all of it happens inside the lock.
        EXPECT_EQ(callLog(), joined({nullDevicesOpened,
                                     environmentRead,
                                     {
                                         "AcquireSRWLockExclusive",
                                         "GetCurrentProcess",
                                         "DuplicateHandle self NUL-in self 0 1 2",
                                         "DuplicateHandle self stdout self 0 1 2",
                                         "DuplicateHandle self NUL-out self 0 1 2",
                                         "CreateProcessW",
                                         "CloseHandle thread",
                                         "CloseHandle copy of NUL-out",
                                         "CloseHandle copy of stdout",
                                         "CloseHandle copy of NUL-in",
                                         "ReleaseSRWLockExclusive",
                                     },
                                     nullDevicesClosed}));
        // Cleared so that the only line logged after the block is the one made by destroying the
        // record.
        callLog().clear();
    }
    // The process handle is the record's: closed only with it.
    EXPECT_EQ(callLog(), std::vector<std::string>{"CloseHandle process"});
    // The leftover ERROR_ACCESS_DENIED set above must not be seen: each of the six recorded
    // entries saw a last error of 0.
    EXPECT_EQ(script().lastErrorOnEntry, (std::vector<DWORD>(6, 0)));
    EXPECT_TRUE(script().environmentFreedAsGiven);
}

// Every field except the flags and the three handles must be zero or null. The handles are
// compared by name, so a wrong copy shows which handle it was.
void expectStartup(const STARTUPINFOW& got, HANDLE input, HANDLE output, HANDLE error)
{
    EXPECT_EQ(got.cb, 68u);
    EXPECT_EQ(got.lpReserved, nullptr);
    EXPECT_EQ(got.lpDesktop, nullptr);
    EXPECT_EQ(got.lpTitle, nullptr);
    EXPECT_EQ(got.dwX, 0u);
    EXPECT_EQ(got.dwY, 0u);
    EXPECT_EQ(got.dwXSize, 0u);
    EXPECT_EQ(got.dwYSize, 0u);
    EXPECT_EQ(got.dwXCountChars, 0u);
    EXPECT_EQ(got.dwYCountChars, 0u);
    EXPECT_EQ(got.dwFillAttribute, 0u);
    EXPECT_EQ(got.dwFlags, 0x100u);
    EXPECT_EQ(got.wShowWindow, 0u);
    EXPECT_EQ(got.cbReserved2, 0u);
    EXPECT_EQ(got.lpReserved2, nullptr);
    EXPECT_EQ(handleName(got.hStdInput), handleName(input));
    EXPECT_EQ(handleName(got.hStdOutput), handleName(output));
    EXPECT_EQ(handleName(got.hStdError), handleName(error));
}

TEST_F(WindowsLayerStart, CreatesTheFoundFileWithExactlyTheseArguments)
{
    const std::string spaced = "C:\\Program Files\\Tools\\morvu-saml.exe";
    Command c = command("https://idp.example/sso?a=1 b", spaced);
    // Adds a second .exe so the application name and argument zero differ. Both argument zero and
    // the address hold a blank, so both are quoted on the command line.
    c.path = spaced + ".exe"; // what the lookup found; argument zero stays
    auto [record, err] = parts(startProcess(c));
    ASSERT_FALSE(err) << err.message(systemMessage);
    ASSERT_TRUE(script().record);
    const CreateProcessRecord& r = *script().record;
    EXPECT_EQ(r.application, u"C:\\Program Files\\Tools\\morvu-saml.exe.exe");
    EXPECT_EQ(r.commandLine,
              u"\"C:\\Program Files\\Tools\\morvu-saml.exe\" \"--idpUrl=https://idp.example/sso?a=1 b\"");
    EXPECT_TRUE(r.commandLineEndsWithZero);
    EXPECT_TRUE(r.noSecurity);
    EXPECT_EQ(r.inherit, TRUE);
    EXPECT_EQ(r.flags, 0x400u);
    EXPECT_EQ(r.environment, std::u16string(u"PATH=C:\\bin\0\0", 13));
    EXPECT_TRUE(r.noDirectory);
    EXPECT_TRUE(r.informationWasZero);
    expectStartup(r.startup, copyOf("NUL-in"), copyOf("stdout"), copyOf("NUL-out"));
}

// The path and address are in UTF-8; the expected application and command line are in UTF-16.
struct TextCase {
    const char* name;
    std::string path;
    std::string address;
    std::u16string application;
    std::u16string commandLine;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerStartText : public WindowsLayerStart, public ::testing::WithParamInterface<TextCase> {};

TEST_P(WindowsLayerStartText, ReachesTheSystemInUtf16)
{
    const TextCase& t = GetParam();
    ASSERT_EQ(startMessage(command(t.address, t.path)), "started");
    ASSERT_TRUE(script().record);
    EXPECT_EQ(script().record->application, t.application);
    EXPECT_EQ(script().record->commandLine, t.commandLine);
}

// An invalid byte and each byte of an encoded surrogate become U+FFFD. CR and LF need no quotes. A
// quote gets a backslash, and the backslashes before it, and those before the closing quote, are
// doubled. An empty address still gives the bare --idpUrl=.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsLayerStartText,
    ::testing::Values(
        TextCase{"Accented", "C:\\T\xC3\xA9\\a.exe", "caf\xC3\xA9", u"C:\\T\u00e9\\a.exe",
                 u"C:\\T\u00e9\\a.exe --idpUrl=caf\u00e9"},
        TextCase{"AboveBmp", "C:\\\xF0\x9F\x98\x80\\a.exe", "\xF0\x9F\x98\x80", u"C:\\\xD83D\xDE00\\a.exe",
                 u"C:\\\xD83D\xDE00\\a.exe --idpUrl=\xD83D\xDE00"},
        TextCase{"BadByte", "C:\\a.exe", "x\xFFy", u"C:\\a.exe", u"C:\\a.exe --idpUrl=x\xFFFDy"},
        TextCase{"EncodedSurrogate", "C:\\a.exe", "\xED\xA0\x80", u"C:\\a.exe",
                 u"C:\\a.exe --idpUrl=\xFFFD\xFFFD\xFFFD"},
        TextCase{"LineEndsUnquoted", "C:\\a.exe", "a\r\nb", u"C:\\a.exe", u"C:\\a.exe --idpUrl=a\r\nb"},
        TextCase{"QuoteAndBackslashes", "C:\\a.exe", "a\\\"b c\\\\", u"C:\\a.exe",
                 u"C:\\a.exe \"--idpUrl=a\\\\\\\"b c\\\\\\\\\""},
        TextCase{"EmptyAddress", "C:\\a.exe", "", u"C:\\a.exe", u"C:\\a.exe --idpUrl="}),
    caseName);

struct EnvironmentCase {
    const char* name;
    // nullopt stands for a system that gives no block at all.
    std::optional<std::u16string> given;
    std::u16string block;
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerStartEnvironment : public WindowsLayerStart, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(WindowsLayerStartEnvironment, IsTheLaunchersOwnEachNameOnce)
{
    script().environment = GetParam().given;
    ASSERT_EQ(startMessage(command("x")), "started");
    ASSERT_TRUE(script().record);
    EXPECT_EQ(script().record->environment, GetParam().block);
    // The block is freed exactly once when one was given, and never when the system gave none.
    EXPECT_EQ(logOf("FreeEnvironmentStringsW").size(), GetParam().given ? 1u : 0u);
}

// Each entry is followed by its zero, then one more zero ends the block.
std::u16string block(std::initializer_list<std::u16string> entries)
{
    std::u16string b;
    for (const std::u16string& e : entries) b += e + u'\0';
    return b + u'\0';
}

// Names are compared without case, and all drive entries count as one name. A later entry replaces
// an earlier one in the earlier place, with the later spelling. Entries without an equals sign all
// stay, even when repeated. A lone surrogate becomes U+FFFD, and an empty or missing block becomes
// two zeros.
INSTANTIATE_TEST_SUITE_P(
    Blocks, WindowsLayerStartEnvironment,
    ::testing::Values(
        EnvironmentCase{"AsGiven", block({u"A=1", u"B=2"}), block({u"A=1", u"B=2"})},
        EnvironmentCase{"LaterCaseReplacesInTheEarlierPlace", block({u"Path=a", u"X=1", u"PATH=b"}),
                        block({u"PATH=b", u"X=1"})},
        EnvironmentCase{"DriveEntriesCountAsOneName", block({u"=C:=C:\\x", u"A=1", u"=D:=D:\\y", u"=E:=E:\\z"}),
                        block({u"=E:=E:\\z", u"A=1"})},
        EnvironmentCase{"EntriesWithoutEqualsAllStay", block({u"FOO", u"A=1", u"FOO"}),
                        block({u"FOO", u"A=1", u"FOO"})},
        EnvironmentCase{"NonAsciiNamesLowerCased", block({u"\u00c4RGER=1", u"B=2", u"\u00e4rger=2"}),
                        block({u"\u00e4rger=2", u"B=2"})},
        EnvironmentCase{"LoneSurrogateBecomesReplacement", block({u"A=x\xD800y"}), block({u"A=x\xFFFDy"})},
        EnvironmentCase{"EmptyBlock", std::u16string(u"\0", 1), std::u16string(u"\0\0", 2)},
        EnvironmentCase{"SystemGivesNone", std::nullopt, std::u16string(u"\0\0", 2)}),
    caseName);

TEST_F(WindowsLayerStart, NullInputThatCannotBeOpenedStopsAtOnce)
{
    // The first open fails, so nothing else is called, not even a close.
    script().nullOpens[0] = fails(ERROR_ACCESS_DENIED);
    EXPECT_EQ(startMessage(command("x")), "open NUL: " + systemText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(callLog(), std::vector<std::string>{nullDevicesOpened[0]});
}

TEST_F(WindowsLayerStart, NullErrorThatCannotBeOpenedClosesTheNullInput)
{
    // The second open fails, so only the null input already opened is closed.
    script().nullOpens[1] = fails(ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_EQ(startMessage(command("x")), "open NUL: " + systemText(ERROR_TOO_MANY_OPEN_FILES));
    EXPECT_EQ(callLog(), joined({nullDevicesOpened, {"CloseHandle NUL-in"}}));
}

TEST_F(WindowsLayerStart, NullDeviceFailureWithoutCodeIsInvalidArgument)
{
    // A code of 0 leaves the ERROR_ACCESS_DENIED set below in place, yet the message must say
    // invalid argument rather than repeat that stale code.
    script().nullOpens[1] = fails(0);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(startMessage(command("x")), "open NUL: invalid argument");
}

// A refusal before any handle is copied: both null devices closed, nothing
// copied, nothing created.
std::vector<std::string> refusedBeforeCopying()
{
    // The environment is still read, so these refusals come after it and before the lock is taken.
    return joined({nullDevicesOpened, environmentRead, nullDevicesClosed});
}

// The process-start lock is taken just before the first copy and released
// just after the last copy is closed, before the null devices.
void expectLockAroundTheCopies()
{
    const std::vector<std::string>& log = callLog();
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line); };
    const auto acquired = at("AcquireSRWLockExclusive");
    const auto released = at("ReleaseSRWLockExclusive");
    ASSERT_NE(acquired, log.end());
    ASSERT_NE(released, log.end());
    // Exactly one acquire, so a retry or a second take of the lock fails here.
    EXPECT_EQ(std::count(log.begin(), log.end(), "AcquireSRWLockExclusive"), 1);
    EXPECT_EQ(std::next(acquired), at("GetCurrentProcess"));
    // Nothing comes between the release and the first null-device close.
    EXPECT_EQ(std::next(released), at("CloseHandle NUL-in"));
    // rfind at position 0 is a prefix test: every copy and every close of a copy must fall
    // strictly between acquire and release.
    for (auto line = log.begin(); line != log.end(); ++line)
        if (line->rfind("DuplicateHandle", 0) == 0 || line->rfind("CloseHandle copy", 0) == 0) {
            EXPECT_TRUE(acquired < line && line < released) << *line << " outside the lock";
        }
}

struct ZeroByteCase {
    const char* name;
    // The path and argument zero are kept apart so that a zero byte in either one is caught.
    std::string path;
    std::string argumentZero;
    std::string address;
};
void PrintTo(const ZeroByteCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerStartZeroByte : public WindowsLayerStart, public ::testing::WithParamInterface<ZeroByteCase> {};

TEST_P(WindowsLayerStartZeroByte, RefusesTheStartBeforeAnyCopy)
{
    const ZeroByteCase& z = GetParam();
    Command c = command(z.address, z.argumentZero);
    c.path = z.path;
    // The message names the path, that is, the file found, and not argument zero.
    EXPECT_EQ(startMessage(c), "fork/exec " + z.path + ": invalid argument");
    EXPECT_EQ(callLog(), refusedBeforeCopying());
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowsLayerStartZeroByte,
    ::testing::Values(ZeroByteCase{"InTheAddress", agent, agent, std::string("https://idp\0.example", 20)},
                      ZeroByteCase{"AtTheAddressEnd", agent, agent, std::string("x\0", 2)},
                      ZeroByteCase{"InArgumentZero", agent, std::string("C:\\a\0b.exe", 10), "x"},
                      ZeroByteCase{"InThePath", std::string("C:\\a\0b.exe", 10), agent, "x"}),
    caseName);

const std::string batchAgent = "C:\\Tools\\morvu-saml.bat";

struct LengthCase {
    const char* name;
    std::string filler; // one character of the address, in UTF-8
    // This is also the expected size of the command line when the start is taken.
    std::size_t units;  // of the whole command line, without its zero
    std::string path = agent;
    // A line of 32766 plus its zero gives 32767 units.
    std::size_t longest = 32766; // the longest line taken, without its zero
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

// An address that makes the command line `units` units long.
std::string addressFor(const LengthCase& c)
{
    // A four-byte UTF-8 filler is a surrogate pair and counts two units; shorter fillers count
    // one. Units must be at least the path's size plus 10.
    const std::size_t unitsPerFiller = c.filler.size() == 4 ? 2 : 1;
    // The 1 is the blank after argument zero and the 9 is --idpUrl=. For the agent's 23 bytes at
    // 32766 units, that leaves 32733. Pairs fill 32732 of them and one a fills the last.
    std::size_t left = c.units - (c.path.size() + 1 + 9);
    std::string address;
    while (left >= unitsPerFiller) {
        address += c.filler;
        left -= unitsPerFiller;
    }
    return address + std::string(left, 'a');
}

class WindowsLayerStartLongLine : public WindowsLayerStart, public ::testing::WithParamInterface<LengthCase> {
protected:
    // Started when the line is no longer than the longest taken, else
    // refused before anything is copied.
    void expectTakenUpToTheLongest()
    {
        const LengthCase& c = GetParam();
        const Command cmd = command(addressFor(c), c.path);
        if (c.units <= c.longest) {
            ASSERT_EQ(startMessage(cmd), "started");
            ASSERT_TRUE(script().record);
            EXPECT_EQ(script().record->commandLine.size(), c.units);
        } else {
            // An overlong line is refused with ERROR_FILENAME_EXCED_RANGE before any handle is
            // copied.
            EXPECT_EQ(startMessage(cmd), "fork/exec " + c.path + ": " + systemText(ERROR_FILENAME_EXCED_RANGE));
            EXPECT_EQ(callLog(), refusedBeforeCopying());
        }
    }
};

TEST_P(WindowsLayerStartLongLine, WithItsZeroFitsIn32767Units) { expectTakenUpToTheLongest(); }

// The limit counts UTF-16 units, not bytes or characters.
INSTANTIATE_TEST_SUITE_P(Lengths, WindowsLayerStartLongLine,
                         ::testing::Values(LengthCase{"Ascii32766", "a", 32766}, LengthCase{"Ascii32767", "a", 32767},
                                           LengthCase{"TwoByte32766", "\xC3\xA9", 32766},
                                           LengthCase{"TwoByte32767", "\xC3\xA9", 32767},
                                           LengthCase{"ThreeByte32766", "\xE2\x82\xAC", 32766},
                                           LengthCase{"ThreeByte32767", "\xE2\x82\xAC", 32767},
                                           LengthCase{"Pairs32766", "\xF0\x9F\x98\x80", 32766},
                                           LengthCase{"Pairs32767", "\xF0\x9F\x98\x80", 32767},
                                           LengthCase{"Ascii40000", "a", 40000}),
                         caseName);

class WindowsLayerStartLongBatchLine : public WindowsLayerStartLongLine {};

// cmd.exe reads a line of 8,191 characters and is handed a batch agent's
// command line in two double quotes: 8,189 units are the most.
TEST_P(WindowsLayerStartLongBatchLine, FitsTheLineThatCmdReads) { expectTakenUpToTheLongest(); }

// The same helper runs with the batch agent and a longest of 8189. Pairs still count two units
// each, and a line of 32766 that an .exe would take is refused.
INSTANTIATE_TEST_SUITE_P(Lengths, WindowsLayerStartLongBatchLine,
                         ::testing::Values(LengthCase{"Ascii8189", "a", 8189, batchAgent, 8189},
                                           LengthCase{"Ascii8190", "a", 8190, batchAgent, 8189},
                                           LengthCase{"Pairs8189", "\xF0\x9F\x98\x80", 8189, batchAgent, 8189},
                                           LengthCase{"Pairs8190", "\xF0\x9F\x98\x80", 8190, batchAgent, 8189},
                                           LengthCase{"Ascii32766", "a", 32766, batchAgent, 8189}),
                         caseName);

struct BatchCase {
    const char* name;
    std::string path;
    std::string address;
    bool refused;
    // With an empty argumentZero, the path itself is argument zero.
    std::string argumentZero = ""; // "": the path itself
};
void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerStartBatchFile : public WindowsLayerStart, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(WindowsLayerStartBatchFile, RefusesAnAddressThatCmdWouldActOn)
{
    const BatchCase& b = GetParam();
    Command c = command(b.address, b.argumentZero.empty() ? b.path : b.argumentZero);
    c.path = b.path;
    if (b.refused) {
        EXPECT_EQ(startMessage(c), "fork/exec " + b.path + ": invalid argument");
        EXPECT_EQ(callLog(), refusedBeforeCopying());
    } else {
        EXPECT_EQ(startMessage(c), "started");
        EXPECT_EQ(logOf("CreateProcessW").size(), 1u);
    }
}

const std::string& batch = batchAgent;

// Each character cmd.exe acts on is refused in the address, CR and LF included. The plain address
// shows that ; [ ] * ? and = pass.
INSTANTIATE_TEST_SUITE_P(
    Characters, WindowsLayerStartBatchFile,
    ::testing::Values(BatchCase{"Percent", batch, "a%PATH%", true}, BatchCase{"Bang", batch, "a!x!", true},
                      BatchCase{"Caret", batch, "a^b", true}, BatchCase{"Ampersand", batch, "x&del y", true},
                      BatchCase{"Bar", batch, "a|b", true}, BatchCase{"Less", batch, "a<b", true},
                      BatchCase{"Greater", batch, "a>b", true}, BatchCase{"OpenParen", batch, "a(b", true},
                      BatchCase{"CloseParen", batch, "a)b", true}, BatchCase{"Quote", batch, "a\"b", true},
                      BatchCase{"CarriageReturn", batch, "a\rb", true}, BatchCase{"LineFeed", batch, "a\nb", true},
                      BatchCase{"PlainAddress", batch, "https://idp.example/sso?a=1;b=[2]*", false}),
    caseName);

// The extension is matched without case and after trailing dots and blanks are dropped, and only a
// final .bat or .cmd counts. In unquoted argument zero, & ( and ^ are refused; an .exe argument
// zero is not checked. The file found, not argument zero, decides whether the batch rules apply.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsLayerStartBatchFile,
    ::testing::Values(BatchCase{"Cmd", "C:\\Tools\\morvu-saml.cmd", "x&y", true},
                      BatchCase{"UpperCase", "C:\\Tools\\MORVU-SAML.BAT", "x&y", true},
                      BatchCase{"MixedCase", "C:\\Tools\\morvu-saml.cMd", "x&y", true},
                      BatchCase{"TrailingDot", "C:\\Tools\\morvu-saml.bat.", "x&y", true},
                      BatchCase{"TrailingBlanks", "C:\\Tools\\morvu-saml.cmd  ", "x&y", true},
                      BatchCase{"TrailingDotsAndBlanks", "C:\\Tools\\morvu-saml.bat. .", "x&y", true},
                      // argument zero is read by cmd.exe too: inside the quotes
                      // that a blank brings, only % and ! still act
                      BatchCase{"ParenthesesInQuotedArgumentZero", "C:\\Program Files (x86)\\Tools\\morvu-saml.cmd",
                                "https://idp.example/sso", false},
                      BatchCase{"AmpersandInQuotedArgumentZero", "C:\\A B&C^D\\morvu-saml.bat",
                                "https://idp.example/sso", false},
                      BatchCase{"AmpersandInArgumentZero", "C:\\R&D\\morvu-saml.bat", "https://idp.example/sso",
                                true},
                      BatchCase{"ParenthesisInArgumentZero", "C:\\p(1)\\morvu-saml.bat", "https://idp.example/sso",
                                true},
                      BatchCase{"CaretInArgumentZero", "C:\\x^y\\morvu-saml.bat", "https://idp.example/sso", true},
                      BatchCase{"PercentInQuotedArgumentZero", "C:\\p %OS% q\\morvu-saml.bat",
                                "https://idp.example/sso", true},
                      BatchCase{"BangInQuotedArgumentZero", "C:\\p !x! q\\morvu-saml.cmd", "https://idp.example/sso",
                                true},
                      BatchCase{"AmpersandInExeArgumentZero", "C:\\R&D\\morvu-saml.exe", "https://idp.example/sso",
                                false},
                      BatchCase{"Exe", "C:\\Tools\\morvu-saml.exe", "x&y|%z%\"", false},
                      BatchCase{"Com", "C:\\Tools\\morvu-saml.com", "x&y", false},
                      BatchCase{"BatBeforeExe", "C:\\Tools\\morvu-saml.bat.exe", "x&y", false},
                      BatchCase{"Batch", "C:\\Tools\\morvu-saml.batch", "x&y", false},
                      BatchCase{"BatDirectory", "C:\\Tools.bat\\morvu-saml.exe", "x&y", false},
                      // the lookup appended the extension: the file found decides
                      BatchCase{"FoundWithBatAppended", agent + ".bat", "x&y", true, agent},
                      BatchCase{"FoundWithExeAppended", "C:\\Tools\\morvu-saml.bat.exe", "x&y", false,
                                "C:\\Tools\\morvu-saml.bat"}),
    caseName);

TEST_F(WindowsLayerStart, ZeroStandardOutputIsNotCopiedAndReachesTheAgentAsZero)
{
    // A null handle is passed on as it is: no copy is made for it, and only the two null-device
    // copies are closed.
    output.handle = nullptr;
    ASSERT_EQ(startMessage(command("x")), "started");
    EXPECT_EQ(logOf("DuplicateHandle"), (std::vector<std::string>{"DuplicateHandle self NUL-in self 0 1 2",
                                                                  "DuplicateHandle self NUL-out self 0 1 2"}));
    ASSERT_TRUE(script().record);
    expectStartup(script().record->startup, copyOf("NUL-in"), nullptr, copyOf("NUL-out"));
    EXPECT_EQ(logOf("CloseHandle copy"),
              (std::vector<std::string>{"CloseHandle copy of NUL-out", "CloseHandle copy of NUL-in"}));
}

// INVALID_HANDLE_VALUE as a source handle would copy the launcher's own
// process handle; an absent stream stays absent for the agent instead.
TEST_F(WindowsLayerStart, AbsentStandardOutputIsNotCopiedAndReachesTheAgentAsInvalid)
{
    // Only the handle and kind matter here; the path stays as before.
    output = Stream{INVALID_HANDLE_VALUE, StreamKind::absent, "/dev/stdout"};
    ASSERT_EQ(startMessage(command("x")), "started");
    EXPECT_EQ(logOf("DuplicateHandle").size(), 2u);
    ASSERT_TRUE(script().record);
    expectStartup(script().record->startup, copyOf("NUL-in"), INVALID_HANDLE_VALUE,
                  copyOf("NUL-out"));
}

TEST_F(WindowsLayerStart, ConsoleStandardOutputIsCopiedLikeAFile)
{
    // A console is copied like a file, since only the kind changed.
    output.kind = StreamKind::console;
    ASSERT_EQ(startMessage(command("x")), "started");
    EXPECT_EQ(logOf("DuplicateHandle").size(), 3u);
    ASSERT_TRUE(script().record);
    EXPECT_EQ(handleName(script().record->startup.hStdOutput), "copy of stdout");
}

struct CopyFailureCase {
    // The index of the copy, counted among the copies actually made, so with a null stdout copy 1
    // is the null output.
    int failingCopy;
    bool zeroOutput;
    DWORD error;
    // The copies expected to be closed, newest first, before the null devices.
    std::vector<std::string> closed;
};
void PrintTo(const CopyFailureCase& c, std::ostream* os)
{
    *os << "copy " << c.failingCopy << " fails with " << c.error << (c.zeroOutput ? ", stdout 0" : "");
}

class WindowsLayerStartCopyFailure : public WindowsLayerStart, public ::testing::WithParamInterface<CopyFailureCase> {};

TEST_P(WindowsLayerStartCopyFailure, ClosesTheCopiesMadeLastFirstThenTheNullDevices)
{
    const CopyFailureCase& c = GetParam();
    script().failingCopy = c.failingCopy;
    script().copyError = c.error;
    if (c.zeroOutput) output.handle = nullptr;
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(startMessage(command("x")),
              "fork/exec " + agent + ": " + (c.error ? systemText(c.error) : "invalid argument"));
    EXPECT_EQ(logOf("CreateProcessW"), std::vector<std::string>{});
    EXPECT_EQ(logOf("CloseHandle"), joined({c.closed, nullDevicesClosed}));
    expectLockAroundTheCopies();
}

// Copy 0 failing leaves nothing to close. A later failure closes only the copies made before it,
// and a code of 0 gives invalid argument.
INSTANTIATE_TEST_SUITE_P(
    Copies, WindowsLayerStartCopyFailure,
    ::testing::Values(CopyFailureCase{0, false, ERROR_INVALID_HANDLE, {}},
                      CopyFailureCase{1, false, ERROR_INVALID_HANDLE, {"CloseHandle copy of NUL-in"}},
                      CopyFailureCase{2, false, ERROR_NOT_ENOUGH_MEMORY,
                                      {"CloseHandle copy of stdout", "CloseHandle copy of NUL-in"}},
                      CopyFailureCase{1, true, ERROR_ACCESS_DENIED, {"CloseHandle copy of NUL-in"}},
                      CopyFailureCase{1, false, 0, {"CloseHandle copy of NUL-in"}}));

class WindowsLayerStartCreationFailure : public WindowsLayerStart, public ::testing::WithParamInterface<DWORD> {};

TEST_P(WindowsLayerStartCreationFailure, ClosesEveryCopyStandardErrorFirstThenTheNullDevices)
{
    script().creation = fails(GetParam());
    ::SetLastError(ERROR_BROKEN_PIPE);
    EXPECT_EQ(startMessage(command("x")),
              "fork/exec " + agent + ": " + (GetParam() ? systemText(GetParam()) : "invalid argument"));
    // All three copies are closed, newest first, even though creation failed. No thread or process
    // handle is closed, since none exists.
    EXPECT_EQ(logOf("CloseHandle"), joined({{"CloseHandle copy of NUL-out", "CloseHandle copy of stdout",
                                             "CloseHandle copy of NUL-in"},
                                            nullDevicesClosed}));
    expectLockAroundTheCopies();
}

// Not a program, missing, access denied, and a failure without a code.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerStartCreationFailure,
                         ::testing::Values(DWORD{ERROR_BAD_EXE_FORMAT}, DWORD{ERROR_FILE_NOT_FOUND},
                                           DWORD{ERROR_ACCESS_DENIED}, DWORD{0}));

TEST_F(WindowsLayerStart, CreationFailureMessageKeepsTheSystemsInsertMarker)
{
    script().creation = fails(ERROR_BAD_EXE_FORMAT);
    const std::string message = startMessage(command("x"));
    // The system text is used as given: its %1 is left unfilled, not replaced by the path.
    EXPECT_EQ(message, "fork/exec " + agent + ": " + systemText(ERROR_BAD_EXE_FORMAT));
    EXPECT_NE(message.find("%1"), std::string::npos) << "this system's text for 193 has no insert marker";
}

} // namespace
} // namespace launcher::win::testing
