// Writing the log line to a stream: nothing for an absent stream, one
// WriteFile of the bytes as they are for a file, UTF-16 for a console.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/windows/stand_in.hpp"
#include "windows/fatal_log.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;

const HANDLE errorHandle = fakeHandle(20);

struct FileWrite {
    HANDLE handle;
    std::string bytes;
    bool plain; // no OVERLAPPED
};

struct FileScript {
    bool fails = false;
    // MAXDWORD means the write takes everything; a smaller value caps the count reported written,
    // e.g. 7 of 42 bytes.
    DWORD takes = MAXDWORD; // bytes reported written at most
    std::vector<FileWrite> writes;
} file;

BOOL WINAPI writeFile(HANDLE handle, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    // The whole request is recorded before the answer, so a partial or failed write still shows
    // exactly what was passed.
    file.writes.push_back({handle, std::string(static_cast<const char*>(data), size), overlapped == nullptr});
    if (file.fails) {
        ::SetLastError(ERROR_NO_DATA);
        return FALSE;
    }
    *written = std::min(size, file.takes);
    return TRUE;
}

// What the console does with each call: take at most so many units, or
// fail. Calls beyond the script take everything.
struct ConsoleAnswer {
    bool fails = false;
    DWORD takes = MAXDWORD;
};

struct ConsoleWrite {
    HANDLE handle;
    std::u16string units;
    bool plain; // reserved NULL
};

struct ConsoleScript {
    std::deque<ConsoleAnswer> answers;
    std::vector<ConsoleWrite> writes;
} console;

BOOL WINAPI writeConsoleW(HANDLE handle, const VOID* units, DWORD count, LPDWORD written, LPVOID reserved)
{
    console.writes.push_back(
        {handle, std::u16string(static_cast<const char16_t*>(units), count), reserved == nullptr});
    // Guards against a writer that keeps retrying: instead of hanging, the test fails and the
    // throw ends the writer's loop.
    if (console.writes.size() > 1000) {
        ADD_FAILURE() << "the console is asked without end";
        throw std::runtime_error("endless writing");
    }
    // A default answer takes everything, so calls beyond the scripted ones succeed in full.
    ConsoleAnswer answer;
    if (!console.answers.empty()) {
        answer = console.answers.front();
        console.answers.pop_front();
    }
    if (answer.fails) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *written = std::min(count, answer.takes);
    return TRUE;
}

// Both streams use the same handle, so only the kind decides whether WriteFile or WriteConsoleW is
// called.
const Stream fileStream{errorHandle, StreamKind::file, "/dev/stderr"};
const Stream consoleStream{errorHandle, StreamKind::console, "/dev/stderr"};

class WindowsLayerWriting : public ::testing::Test {
protected:
    WindowsLayerWriting()
    {
        file = FileScript();
        console = ConsoleScript();
        calls().WriteFile = writeFile;
        calls().WriteConsoleW = writeConsoleW;
    }

    // What the console received, the units of every call in order.
    static std::vector<std::u16string> consoleCalls()
    {
        std::vector<std::u16string> units;
        for (const ConsoleWrite& w : console.writes) units.push_back(w.units);
        return units;
    }

    StandIns standIns;
};

TEST_F(WindowsLayerWriting, AbsentStreamIsNotWritten)
{
    writeToStream(Stream{INVALID_HANDLE_VALUE, StreamKind::absent, "/dev/stderr"}, "2019/03/07 09:05:03 x\n");
    EXPECT_TRUE(file.writes.empty());
    EXPECT_TRUE(console.writes.empty());
}

void PrintTo(const FileScript& s, std::ostream* os)
{
    if (s.fails) *os << "the write fails";
    else if (s.takes == MAXDWORD) *os << "the write takes everything";
    else *os << "the write takes " << s.takes << " bytes";
}

class WindowsLayerWritingFile : public WindowsLayerWriting, public ::testing::WithParamInterface<FileScript> {};

TEST_P(WindowsLayerWritingFile, IsOneWriteOfTheBytesAsTheyAre)
{
    file.fails = GetParam().fails;
    file.takes = GetParam().takes;
    // The length is passed explicitly so the string keeps the embedded zero byte, where a plain
    // literal would stop.
    const std::string line("2019/03/07 09:05:03 bad \xFF\xC0\xAF byte, zero \0, \xF0\x9F\x98\x80\r\n", 42);
    writeToStream(fileStream, line);
    ASSERT_EQ(file.writes.size(), 1u);
    EXPECT_EQ(file.writes[0].handle, errorHandle);
    EXPECT_TRUE(file.writes[0].bytes == line);
    EXPECT_TRUE(file.writes[0].plain) << "an OVERLAPPED structure was passed";
    EXPECT_TRUE(console.writes.empty());
}

// A partial or failed write is not followed by another.
INSTANTIATE_TEST_SUITE_P(Outcomes, WindowsLayerWritingFile,
                         ::testing::Values(FileScript{false, MAXDWORD, {}}, FileScript{false, 7, {}},
                                           FileScript{false, 0, {}}, FileScript{true, 0, {}}));

struct UnitsCase {
    const char* name;
    std::string bytes;
    std::u16string units;
};
void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerWritingConsoleUnits : public WindowsLayerWriting, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(WindowsLayerWritingConsoleUnits, AreTheLineInUtf16)
{
    writeToStream(consoleStream, GetParam().bytes);
    ASSERT_EQ(console.writes.size(), 1u);
    EXPECT_EQ(console.writes[0].handle, errorHandle);
    EXPECT_TRUE(console.writes[0].plain) << "the reserved argument is not NULL";
    EXPECT_EQ(console.writes[0].units, GetParam().units);
    EXPECT_TRUE(file.writes.empty());
}

// Each byte that cannot start or continue a valid sequence gets its own U+FFFD: an overlong C0 AF
// gives two, an encoded surrogate three, a code point above U+10FFFF four, and the cut-short E2 82
// two.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsLayerWritingConsoleUnits,
    ::testing::Values(UnitsCase{"Ascii", "2019/03/07 09:05:03 exit status 3\n", u"2019/03/07 09:05:03 exit status 3\n"},
                      UnitsCase{"Accented", "caf\xC3\xA9 \xE2\x82\xAC\n", u"caf\u00e9 \u20ac\n"},
                      UnitsCase{"AboveBmpIsAPair", "\xF0\x9F\x98\x80\n", u"\xD83D\xDE00\n"},
                      UnitsCase{"BadByteIsOneReplacement", "a\xFF" "b\n", u"a\xFFFD" "b\n"},
                      UnitsCase{"StrayContinuation", "a\x80\n", u"a\xFFFD\n"},
                      UnitsCase{"Overlong", "\xC0\xAF\n", u"\xFFFD\xFFFD\n"},
                      UnitsCase{"EncodedSurrogate", "\xED\xA0\x80\n", u"\xFFFD\xFFFD\xFFFD\n"},
                      UnitsCase{"AboveUnicode", "\xF4\x90\x80\x80\n", u"\xFFFD\xFFFD\xFFFD\xFFFD\n"},
                      UnitsCase{"CutShort", "\xE2\x82\n", u"\xFFFD\xFFFD\n"},
                      UnitsCase{"ZeroByte", std::string("a\0b\n", 4), std::u16string(u"a\0b\n", 4)},
                      UnitsCase{"ReplacementCharacterStays", "\xEF\xBF\xBD\n", u"\xFFFD\n"}),
    caseName);

TEST_F(WindowsLayerWriting, ConsoleThatTakesPartIsAskedAgainWithTheRest)
{
    const std::string line = "2019/03/07 09:05:03 read /dev/stdin: \xF0\x9F\x98\x80 gone\n";
    const std::u16string units = u"2019/03/07 09:05:03 read /dev/stdin: \xD83D\xDE00 gone\n";
    // Each call resends from where the previous one stopped: 7, then 7+30=37, then 38 (after
    // splitting the surrogate pair), then 40, after which the unscripted call takes the rest.
    console.answers = {{false, 7}, {false, 30}, {false, 1}, {false, 2}};
    writeToStream(consoleStream, line);
    EXPECT_EQ(consoleCalls(), (std::vector<std::u16string>{units, units.substr(7), units.substr(37),
                                                           units.substr(38), units.substr(40)}));
}

TEST_F(WindowsLayerWriting, FailedConsoleCallDropsTheRest)
{
    // After 10 units are taken the second call fails, so no third call is made for what remains.
    console.answers = {{false, 10}, {true, 0}};
    const std::u16string units = u"2019/03/07 09:05:03 exit status 3\n";
    writeToStream(consoleStream, "2019/03/07 09:05:03 exit status 3\n");
    EXPECT_EQ(consoleCalls(), (std::vector<std::u16string>{units, units.substr(10)}));
}

TEST_F(WindowsLayerWriting, FailedConsoleCallDropsTheLaterGroupsToo)
{
    console.answers = {{true, 0}};
    // 40000 characters would need three groups, but the failure of the first call stops the
    // writing before the second.
    writeToStream(consoleStream, std::string(40000, 'x'));
    EXPECT_EQ(console.writes.size(), 1u);
}

TEST_F(WindowsLayerWriting, ConsoleThatTakesNothingIsNotAskedForEver)
{
    // Every scripted call takes nothing, yet the guard in writeConsoleW must not trip, so the
    // writer has to give up on its own within 1000 calls.
    for (int i = 0; i < 2000; ++i) console.answers.push_back({false, 0});
    writeToStream(consoleStream, "2019/03/07 09:05:03 exit status 3\n");
    EXPECT_GE(console.writes.size(), 1u);
}

struct GroupCase {
    const char* name;
    std::string character; // one character in UTF-8
    std::size_t count;
    std::vector<std::size_t> charactersPerCall;
};
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerWritingConsoleGroups : public WindowsLayerWriting, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(WindowsLayerWritingConsoleGroups, HoldAtMost16000Characters)
{
    const GroupCase& c = GetParam();
    std::string line;
    for (std::size_t i = 0; i < c.count; ++i) line += c.character;
    writeToStream(consoleStream, line);

    ASSERT_EQ(console.writes.size(), c.charactersPerCall.size());
    std::u16string all;
    for (std::size_t i = 0; i < console.writes.size(); ++i) {
        const std::u16string& units = console.writes[i].units;
        ASSERT_FALSE(units.empty());
        // Each case uses a single character, so a group starting with a high surrogate consists
        // only of pairs, and its character count is half its unit count.
        const std::size_t unitsPerCharacter = (units[0] >= 0xD800 && units[0] <= 0xDBFF) ? 2 : 1;
        EXPECT_EQ(units.size(), c.charactersPerCall[i] * unitsPerCharacter) << "call " << i;
        // a group never ends inside a pair
        EXPECT_FALSE(units.back() >= 0xD800 && units.back() <= 0xDBFF) << "call " << i;
        all += units;
    }
    std::u16string expected;
    // The expected units follow the conversion: the emoji becomes a surrogate pair, a bad byte
    // becomes U+FFFD, and "x" stays one unit.
    const std::u16string unitsOfOne = c.character == "\xF0\x9F\x98\x80" ? u"\xD83D\xDE00"
                                      : c.character == "\xFF"            ? u"\xFFFD"
                                                                         : u"x";
    for (std::size_t i = 0; i < c.count; ++i) expected += unitsOfOne;
    EXPECT_TRUE(all == expected);
}

// The limit counts characters, not units: 20000 pairs are sent as 16000 (32000 units) and then
// 4000, and replaced bad bytes count one each.
INSTANTIATE_TEST_SUITE_P(
    Lengths, WindowsLayerWritingConsoleGroups,
    ::testing::Values(GroupCase{"Ascii16000", "x", 16000, {16000}}, GroupCase{"Ascii16001", "x", 16001, {16000, 1}},
                      GroupCase{"Ascii40000", "x", 40000, {16000, 16000, 8000}},
                      GroupCase{"Pairs20000", "\xF0\x9F\x98\x80", 20000, {16000, 4000}},
                      GroupCase{"BadBytes16001", "\xFF", 16001, {16000, 1}}),
    caseName);

} // namespace
} // namespace launcher::win::testing
