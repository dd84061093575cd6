// Reading standard input to its end through the layer: ReadFile for files
// and pipes, ReadConsoleW for a console, and an absent stream.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/result_parts.hpp"
#include "core/error.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/console_interrupt.hpp"
#include "windows/stream_reading.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
using launcher::testing::parts;

// Both stream descriptions below carry this handle, and every recorded offer is checked against
// it, so a read aimed at any other handle shows up.
const HANDLE inputHandle = fakeHandle(10);

// One answer of a read call: the data it delivers, or a failure with a code
// (0: the last-error value is not touched).
template <class Data>
struct Answer {
    // Delivered as it stands when fails is false. A file answer longer than the room offered is
    // cut, and readFile puts the rest back at the front of the queue.
    Data data;
    bool fails = false;
    DWORD error = 0;
};

template <class Data>
Answer<Data> failure(DWORD error)
{
    return {Data(), true, error};
}

// What one read call was handed, recorded on entry before the script answers, so failed calls and
// end-of-input calls are counted too.
struct Offer {
    HANDLE handle;
    const void* room;
    DWORD size;
    bool plain;             // no OVERLAPPED, no input control
    // Taken with GetLastError as the call begins; the tests expect 0, so the layer must clear the
    // value before each read.
    DWORD lastErrorOnEntry;
};

// Reads answer in order; once they are used up every read delivers nothing.
struct FileScript {
    std::deque<Answer<std::string>> answers;
    std::vector<Offer> offers;
} file;

// Stands in for ReadFile: records the offer, clears the count, then serves the next answer. An
// empty queue yields TRUE with zero bytes, which readToEnd must take as the end of input.
BOOL WINAPI readFile(HANDLE handle, LPVOID room, DWORD size, LPDWORD count, LPOVERLAPPED overlapped)
{
    file.offers.push_back({handle, room, size, overlapped == nullptr, ::GetLastError()});
    *count = 0;
    if (file.answers.empty()) return TRUE;
    Answer<std::string> answer = std::move(file.answers.front());
    file.answers.pop_front();
    if (answer.fails) {
        if (answer.error != 0) ::SetLastError(answer.error);
        return FALSE;
    }
    // Example: a 700-byte piece offered 512 bytes delivers 512 now and puts the other 188 back for
    // the next call.
    if (answer.data.size() > size) {
        // the rest comes with the next read, as from a pipe
        file.answers.push_front({answer.data.substr(size)});
        answer.data.resize(size);
    }
    std::copy(answer.data.begin(), answer.data.end(), static_cast<char*>(room));
    *count = static_cast<DWORD>(answer.data.size());
    return TRUE;
}

struct ConsoleScript {
    std::deque<Answer<std::u16string>> answers;
    std::vector<Offer> offers;
} console;

// Works like readFile, but count and delivered are in UTF-16 units.
BOOL WINAPI readConsoleW(HANDLE handle, LPVOID units, DWORD count, LPDWORD delivered,
                         LPVOID control)
{
    console.offers.push_back({handle, units, count, control == nullptr, ::GetLastError()});
    *delivered = 0;
    if (console.answers.empty()) return TRUE;
    Answer<std::u16string> answer = std::move(console.answers.front());
    console.answers.pop_front();
    if (answer.fails) {
        if (answer.error != 0) ::SetLastError(answer.error);
        return FALSE;
    }
    // A delivery larger than the offer fails the test instead of being split, so every case forces
    // readToEnd to offer at least as many units as each delivery holds.
    if (answer.data.size() > count) {
        ADD_FAILURE() << "the console was offered " << count << " units for " << answer.data.size();
        return FALSE;
    }
    std::copy(answer.data.begin(), answer.data.end(), static_cast<char16_t*>(units));
    *delivered = static_cast<DWORD>(answer.data.size());
    return TRUE;
}

// Whether the process has a console, and the pauses it made.
struct ConsoleAttachment {
    // Answered by GetConsoleCP; the interrupt-time cases use 0 for a process without a console and
    // a nonzero value for one with a console.
    UINT codePage = 0;
    // Each Sleep argument in order; nothing actually waits, so a pause costs the test no time.
    std::vector<DWORD> sleeps;
} attachment;

UINT WINAPI getConsoleCP() { return attachment.codePage; }
void WINAPI sleep(DWORD milliseconds) { attachment.sleeps.push_back(milliseconds); }

// The two streams differ only in kind, so the kind alone must choose between ReadFile and
// ReadConsoleW; the name is what error messages put after "read ".
const Stream fileStream{inputHandle, StreamKind::file, "/dev/stdin"};
const Stream consoleStream{inputHandle, StreamKind::console, "/dev/stdin"};

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class WindowsLayerReading : public ::testing::Test {
protected:
    WindowsLayerReading()
    {
        file = FileScript();
        console = ConsoleScript();
        attachment = ConsoleAttachment();
        calls().ReadFile = readFile;
        calls().ReadConsoleW = readConsoleW;
        calls().GetConsoleCP = getConsoleCP;
        calls().Sleep = sleep;
    }
    StandIns standIns;
};

// A Ctrl+C can end a console read, with nothing or with an error, just
// before its handler ends the launcher; the road must not go on meanwhile.
TEST_F(WindowsLayerReading, ConsoleReadThatEndsGivesAnInterruptTime)
{
    struct Case {
        const char* what;
        UINT codePage;
        std::deque<Answer<std::u16string>> answers;
        std::vector<DWORD> sleeps;
    };
    // Expected pauses: one of interruptGraceMs when a console read ends with no units or with a
    // failure, and none when Ctrl+Z ends the input or GetConsoleCP reports no console.
    const std::vector<Case> cases = {
        {"no units, on a console", 437, {{u"abc\r\n"}, {u""}}, {interruptGraceMs}},
        {"a failed call, on a console", 437, {{u"abc"}, failure<std::u16string>(ERROR_OPERATION_ABORTED)},
         {interruptGraceMs}},
        {"Ctrl+Z ends it: no pause", 437, {{u"abc\x1A"}}, {}},
        {"no console: no pause", 0, {{u""}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console = ConsoleScript();
        attachment = ConsoleAttachment();
        attachment.codePage = c.codePage;
        console.answers = c.answers;
        (void)readToEnd(consoleStream);
        EXPECT_EQ(attachment.sleeps, c.sleeps);
    }
}

TEST_F(WindowsLayerReading, AbsentStreamFailsWithoutAskingTheSystem)
{
    const Stream absent{INVALID_HANDLE_VALUE, StreamKind::absent, "/dev/stdin"};
    const auto [bytes, err] = parts(readToEnd(absent));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), "invalid argument");
    // Empty offer lists on both scripts show that neither ReadFile nor ReadConsoleW was called.
    EXPECT_TRUE(file.offers.empty());
    EXPECT_TRUE(console.offers.empty());
}

TEST_F(WindowsLayerReading, FileBytesArriveUnchangedUntilAReadDeliversNothing)
{
    // The pieces hold Ctrl+Z, a zero byte, CR LF and bytes that are not valid UTF-8, none of which
    // a file read may alter; the explicit lengths keep embedded zeros in the strings.
    const std::string pieces[] = {std::string("  https://idp\x1A", 14), std::string("\0\r\n", 3),
                                  "\xEF\xBB\xBF\xFF tail"};
    for (const std::string& piece : pieces) file.answers.push_back({piece});
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(text(*bytes), pieces[0] + pieces[1] + pieces[2]);
    // Each piece fits in the room offered, so each takes one read, and the fourth read, with the
    // queue empty, delivers nothing and ends the input.
    ASSERT_EQ(file.offers.size(), 4u); // three pieces, then the end
    for (const Offer& offer : file.offers) {
        EXPECT_EQ(offer.handle, inputHandle);
        EXPECT_TRUE(offer.plain) << "an OVERLAPPED structure was passed";
        EXPECT_EQ(offer.lastErrorOnEntry, 0u);
        EXPECT_GE(offer.size, 512u);
    }
    EXPECT_EQ(file.offers[0].size, 512u);
}

TEST_F(WindowsLayerReading, BrokenPipeEndsTheInputWithWhatCameBefore)
{
    // A broken pipe after data is the normal end of a pipe's input, not a failure.
    file.answers = {{"abc"}, {"def"}, failure<std::string>(ERROR_BROKEN_PIPE)};
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(text(*bytes), "abcdef");
    EXPECT_EQ(file.offers.size(), 3u);
}

TEST_F(WindowsLayerReading, BrokenPipeAtOnceGivesNoBytes)
{
    // Even on the very first read a broken pipe counts as the end, giving an empty but successful
    // result.
    file.answers = {failure<std::string>(ERROR_BROKEN_PIPE)};
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(bytes, Bytes());
}

struct ReadFailureCase {
    DWORD error;
    std::size_t piecesBefore;
};
void PrintTo(const ReadFailureCase& c, std::ostream* os)
{
    *os << "code " << c.error << " after " << c.piecesBefore << " pieces";
}

class WindowsLayerReadingFileFailure : public WindowsLayerReading,
                                       public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(WindowsLayerReadingFileFailure, NamesTheStreamAndTheSystemMessage)
{
    for (std::size_t i = 0; i < GetParam().piecesBefore; ++i) file.answers.push_back({"piece"});
    file.answers.push_back(failure<std::string>(GetParam().error));
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_TRUE(err);
    // The expected wording comes from systemText at run time, so only the "read /dev/stdin: "
    // prefix is fixed here.
    EXPECT_EQ(err.message(systemMessage), "read /dev/stdin: " + systemText(GetParam().error));
}

// ERROR_NO_DATA, unlike ERROR_BROKEN_PIPE, still fails, even after a piece has arrived.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerReadingFileFailure,
                         ::testing::Values(ReadFailureCase{ERROR_INVALID_HANDLE, 0},
                                           ReadFailureCase{ERROR_ACCESS_DENIED, 0},
                                           ReadFailureCase{ERROR_INVALID_HANDLE, 2},
                                           ReadFailureCase{ERROR_NO_DATA, 1}));

TEST_F(WindowsLayerReading, FailedReadThatLeavesTheLastErrorAtZeroIsInvalidArgument)
{
    file.answers = {failure<std::string>(0)};
    ::SetLastError(ERROR_ACCESS_DENIED);
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), "read /dev/stdin: invalid argument");
}

TEST_F(WindowsLayerReading, ManyFullReadsArriveWholeAndInOrder)
{
    // Every read is filled to the brim with a pattern that shows a byte in
    // the wrong place.
    std::string sent;
    for (std::size_t i = 0; sent.size() < 3'000'000; ++i) {
        // Sizes run from 700 to 5699 bytes, all larger than the first 512-byte offer, so readFile
        // splits pieces across reads.
        std::string piece(700 + i % 5000, '\0');
        // Each byte is its overall position times 7, modulo 251: position 0 gives 0, 1 gives 7, 36
        // gives 1. A byte moved by any distance that is not a multiple of 251 changes value.
        for (char& c : piece) c = static_cast<char>((sent.size() + (&c - piece.data())) * 7 % 251);
        sent += piece;
        file.answers.push_back({piece});
    }
    const auto [bytes, err] = parts(readToEnd(fileStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    // EXPECT_TRUE on == keeps gtest from printing both multi-megabyte strings on a mismatch.
    EXPECT_TRUE(text(*bytes) == sent) << "got " << bytes->size() << " bytes of " << sent.size();
}

// The console: units as the console hands them out, one string a call.
struct ConsoleCase {
    const char* name;
    std::vector<std::u16string> deliveries;
    std::string bytes;
    // Calls expected, so one extra call past the end of input fails the case.
    std::size_t consoleCalls;
};
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerReadingConsole : public WindowsLayerReading, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(WindowsLayerReadingConsole, TurnsUnitsIntoUtf8UpToCtrlZ)
{
    for (const std::u16string& units : GetParam().deliveries) console.answers.push_back({units});
    // Something the console would give after the end, never asked for.
    console.answers.push_back({u"never read"});
    const auto [bytes, err] = parts(readToEnd(consoleStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(text(*bytes), GetParam().bytes);
    // The count shows that reading stops at Ctrl+Z or at an empty delivery; the trailing "never
    // read" answer would otherwise add a call and bytes.
    EXPECT_EQ(console.offers.size(), GetParam().consoleCalls);
    EXPECT_TRUE(file.offers.empty());
    for (const Offer& offer : console.offers) {
        EXPECT_EQ(offer.handle, inputHandle);
        EXPECT_TRUE(offer.plain) << "an input control was passed";
        EXPECT_EQ(offer.lastErrorOnEntry, 0u);
    }
}

// Ctrl+Z ends input wherever it appears, dropping itself and everything after it, while CR LF
// passes unchanged. A surrogate pair becomes one four-byte UTF-8 sequence even when its halves
// arrive in separate calls. A half with no partner becomes the three-byte replacement sequence;
// that covers a high half followed by anything but a low half, and a low half alone. A zero unit
// is kept as a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Typing, WindowsLayerReadingConsole,
    ::testing::Values(
        ConsoleCase{"LineThenCtrlZOnTheNext", {u"abc\r\n", u"\x1A\r\n"}, "abc\r\n", 2},
        ConsoleCase{"CtrlZInsideALine", {u"abc\x1A" u"def\r\n"}, "abc", 1},
        ConsoleCase{"CtrlZAlone", {u"\x1A\r\n"}, "", 1},
        ConsoleCase{"NothingDelivered", {u""}, "", 1},
        ConsoleCase{"NothingDeliveredAfterText", {u"ab", u"cd\r\n", u""}, "abcd\r\n", 3},
        ConsoleCase{"NonAscii", {u"caf\u00e9 \u20ac \xD83D\xDE00\r\n", u"\x1A"},
                    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", 2},
        ConsoleCase{"PairInOneCall", {u"a\xD83D\xDE00", u""}, "a\xF0\x9F\x98\x80", 2},
        ConsoleCase{"PairInTwoCalls", {u"a\xD83D", u"\xDE00z", u""}, "a\xF0\x9F\x98\x80z", 3},
        ConsoleCase{"HighHalfAloneInACall", {u"\xD83D", u"\xDE00", u""}, "\xF0\x9F\x98\x80", 3},
        // The replacement for the held half is handed out by itself, and
        // the console, which had nothing more, is not asked again.
        ConsoleCase{"HighHalfThenNothing", {u"a\xD83D", u"", u"never"}, "a\xEF\xBF\xBD", 2},
        ConsoleCase{"HighHalfThenNoPair", {u"\xD83D", u"x", u""}, "\xEF\xBF\xBDx", 3},
        ConsoleCase{"LowHalfAlone", {u"\xDE00x", u""}, "\xEF\xBF\xBDx", 2},
        ConsoleCase{"ZeroUnitIsKept", {std::u16string(u"a\0b", 3), u""}, std::string("a\0b", 3), 2}),
    caseName);

TEST_F(WindowsLayerReading, ConsoleIsFirstOfferedTheRoomOfTheFirstRead)
{
    console.answers = {{u""}};
    const auto [bytes, err] = parts(readToEnd(consoleStream));
    ASSERT_FALSE(err);
    ASSERT_EQ(console.offers.size(), 1u);
    EXPECT_EQ(console.offers[0].size, 512u);
}

TEST_F(WindowsLayerReading, HeldHalfStaysInFrontOfTheNextCall)
{
    console.answers = {{u"a\xD83D"}, {u"\xDE00"}, {u""}};
    const auto [bytes, err] = parts(readToEnd(consoleStream));
    ASSERT_FALSE(err);
    ASSERT_EQ(console.offers.size(), 3u);
    // the held unit sits at the start of the unit buffer; the console
    // writes just behind it
    EXPECT_EQ(static_cast<const char16_t*>(console.offers[1].room),
              static_cast<const char16_t*>(console.offers[0].room) + 1);
    // Once the pair is complete nothing is held, so the third call writes at the buffer's start
    // again.
    EXPECT_EQ(console.offers[2].room, console.offers[0].room);
}

// A console that fills every offer with "a", except that the first time it
// is offered a whole unit buffer it delivers just the first half of a pair,
// and the second half with the next call.
struct LongTyping {
    const char16_t* buffer = nullptr;
    // Counts every unit delivered except the lone high half, so the low half is included.
    std::size_t unitsSent = 0;
    std::size_t halfAt = 0; // bytes of "a" before the pair
    int stage = 0;          // 0 before the pair, 1 holding, 2 after
    std::vector<std::pair<std::ptrdiff_t, DWORD>> offers; // offset in the unit buffer, units
} typing;

// Records each offer as an offset from the first room plus the units offered.
BOOL WINAPI readLongConsole(HANDLE, LPVOID units, DWORD count, LPDWORD delivered, LPVOID)
{
    auto* room = static_cast<char16_t*>(units);
    if (!typing.buffer) typing.buffer = room;
    typing.offers.push_back({room - typing.buffer, count});
    *delivered = 0;
    // After 200,000 units every call delivers nothing, which ends the input.
    if (typing.unitsSent >= 200'000) return TRUE;
    // A 10000-unit offer is the whole unit buffer, as the largest-offer check expects; only the
    // first such offer gets the lone high half.
    if (typing.stage == 0 && count == 10000) {
        typing.stage = 1;
        typing.halfAt = typing.unitsSent;
        room[0] = 0xD83D;
        *delivered = 1;
        return TRUE;
    }
    std::fill_n(room, count, u'a');
    if (typing.stage == 1) {
        // The first unit of this call completes the pair held from the previous one.
        room[0] = 0xDE00;
        typing.stage = 2;
    }
    typing.unitsSent += count;
    *delivered = count;
    return TRUE;
}

TEST_F(WindowsLayerReading, ConsoleCallsNeverAskForMoreThanTheUnitBufferHolds)
{
    typing = LongTyping();
    calls().ReadConsoleW = readLongConsole;
    const auto [bytes, err] = parts(readToEnd(consoleStream));
    ASSERT_FALSE(err) << err.message(systemMessage);
    ASSERT_EQ(typing.stage, 2) << "the console was never offered a whole unit buffer";

    DWORD largest = 0;
    std::size_t withHeldUnit = 0;
    for (const auto& [offset, count] : typing.offers) {
        // Offset 0 is an empty buffer; offset 1 means the held high half occupies the first slot.
        EXPECT_TRUE(offset == 0 || offset == 1) << offset;
        EXPECT_LE(offset + count, 10000) << "offset " << offset;
        largest = std::max(largest, count);
        if (offset == 1) {
            ++withHeldUnit;
            // the reading was offered more room than the buffer has left
            EXPECT_EQ(count, 9999u);
        }
    }
    EXPECT_EQ(largest, 10000u);
    // Only the call right after the split starts behind a held unit.
    EXPECT_EQ(withHeldUnit, 1u);

    // halfAt units of 'a' give as many bytes and the pair gives four. unitsSent also counts the
    // low half, so one is taken off the rest.
    std::string expected(typing.halfAt, 'a');
    expected += "\xF0\x9F\x98\x80";
    expected += std::string(typing.unitsSent - typing.halfAt - 1, 'a');
    EXPECT_TRUE(text(*bytes) == expected) << "got " << bytes->size() << " bytes of " << expected.size();
}

struct ConsoleFailureCase {
    std::vector<std::u16string> deliveriesBefore;
    // 0 makes the call fail without setting a code, leaving the ERROR_BROKEN_PIPE the test sets
    // beforehand.
    DWORD error;
};
void PrintTo(const ConsoleFailureCase& c, std::ostream* os)
{
    *os << "code " << c.error << " after " << c.deliveriesBefore.size() << " calls";
}

class WindowsLayerReadingConsoleFailure : public WindowsLayerReading,
                                          public ::testing::WithParamInterface<ConsoleFailureCase> {};

// A broken pipe ends only a file's input; at a console it is a failure.
TEST_P(WindowsLayerReadingConsoleFailure, NamesTheStreamAndTheSystemMessage)
{
    for (const std::u16string& units : GetParam().deliveriesBefore) console.answers.push_back({units});
    console.answers.push_back(failure<std::u16string>(GetParam().error));
    ::SetLastError(ERROR_BROKEN_PIPE);
    const auto [bytes, err] = parts(readToEnd(consoleStream));
    ASSERT_TRUE(err);
    const std::string expected = GetParam().error ? systemText(GetParam().error) : "invalid argument";
    EXPECT_EQ(err.message(systemMessage), "read /dev/stdin: " + expected);
}

// Cases cover a failure on the first call, after a full line, while a high half is held, with
// ERROR_BROKEN_PIPE itself, and with no code at all.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerReadingConsoleFailure,
                         ::testing::Values(ConsoleFailureCase{{}, ERROR_INVALID_HANDLE},
                                           ConsoleFailureCase{{u"abc\r\n"}, ERROR_ACCESS_DENIED},
                                           ConsoleFailureCase{{u"\xD83D"}, ERROR_INVALID_HANDLE},
                                           ConsoleFailureCase{{}, ERROR_BROKEN_PIPE},
                                           ConsoleFailureCase{{}, 0}));

} // namespace
} // namespace launcher::win::testing
