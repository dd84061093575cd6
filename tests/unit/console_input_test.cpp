#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/result_parts.hpp"
#include "core/input/console_input.hpp"
#include "core/input/read_all.hpp"

using namespace std::string_literals;
using launcher::ConsoleInput;
using launcher::Error;

using launcher::testing::parts;

namespace {

std::string fakeSystemMessage(std::uint32_t code) { return "<text of " + std::to_string(code) + ">"; }

// A console fed with deliveries of units. A call takes at most the count it
// is given; what does not fit stays for the next call, as with a typed line
// that is longer than the buffer. After the script every call delivers no
// units.
struct FakeConsole {
    std::vector<std::variant<std::u16string, Error>> script;
    std::size_t next = 0;
    std::u16string rest;
    std::vector<std::size_t> counts; // the count of every call

    ConsoleInput::ReadConsole function()
    {
        return [this](char16_t* units, std::size_t count) -> launcher::Result<std::size_t> {
            counts.push_back(count);
            if (rest.empty() && next < script.size()) {
                const auto& step = script[next++];
                if (const Error* err = std::get_if<Error>(&step)) return *err;
                rest = std::get<std::u16string>(step);
            }
            const std::size_t n = std::min(count, rest.size());
            std::copy_n(rest.begin(), n, units);
            rest.erase(0, n);
            return n;
        };
    }
};

// One read of the console stream, offered `room` bytes.
struct Read {
    std::string bytes;
    Error err;
};
Read readOnce(ConsoleInput& input, FakeConsole& console, std::size_t room)
{
    std::string buffer(room, '\xCC');
    const launcher::Result<std::size_t> count = input.read(buffer.data(), room, console.function());
    if (!count) return {"", count.error()};
    buffer.resize(*count);
    return {buffer, Error()};
}

// The whole input, read as the launcher reads standard input.
launcher::Result<std::string> readConsoleToEnd(FakeConsole& console)
{
    auto input = std::make_unique<ConsoleInput>();
    const launcher::Result<launcher::Bytes> bytes = launcher::readAll("/dev/stdin", [&](char* room, std::size_t size) {
        return input->read(room, size, console.function());
    });
    if (!bytes) return bytes.error();
    return std::string(bytes->begin(), bytes->end());
}

} // namespace

TEST(ConsoleInput, InputEndsAtCtrlZAndTheConsoleIsNotReadAgain)
{
    struct Case {
        const char* what;
        std::vector<std::variant<std::u16string, Error>> script;
        std::string expected;
        std::size_t consoleCalls;
    };
    const std::vector<Case> cases = {
        {"Ctrl+Z on a line of its own", {u"abc\r\n", u"\x1A\r\n", u"never"}, "abc\r\n", 2},
        {"Ctrl+Z inside a line", {u"abc\x1A" u"def\r\n", u"never"}, "abc", 1},
        {"Ctrl+Z first", {u"\x1A" u"abc\r\n", u"never"}, "", 1},
        {"a call that delivers no units", {u"abc\r\n", u"", u"never"}, "abc\r\n", 2},
        {"nothing typed", {u""}, "", 1},
        {"zero units are characters", {u"a\0b\r\n"s, u"\x1A"}, "a\0b\r\n"s, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console;
        console.script = c.script;
        const auto [text, err] = parts(readConsoleToEnd(console));
        EXPECT_FALSE(err);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(console.counts.size(), c.consoleCalls);
    }
}

TEST(ConsoleInput, SurrogatePairs)
{
    const std::string grin = "\xF0\x9F\x98\x80";
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::vector<std::variant<std::u16string, Error>> script;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"pair in one call", {u"\xD83D\xDE00\r\n", u""}, grin + "\r\n"},
        {"halves in two calls", {u"a\xD83D", u"\xDE00" u"b", u""}, "a" + grin + "b"},
        {"only a half, then the other", {u"\xD83D", u"\xDE00", u""}, grin},
        {"high half, then no surrogate", {u"\xD83D", u"x", u""}, replacement + "x"},
        {"high half, then another high half", {u"\xD800", u"\xD800", u"\xDC00", u""},
         replacement + "\xF0\x90\x80\x80"},
        {"lone high half, then no units", {u"a\xD800", u""}, "a" + replacement},
        {"lone low half, then no units", {u"a\xDC00", u""}, "a" + replacement},
        {"low half first", {u"\xDC00\xD800\xDC00", u""}, replacement + "\xF0\x90\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console;
        console.script = c.script;
        const auto [text, err] = parts(readConsoleToEnd(console));
        EXPECT_FALSE(err);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ConsoleInput, NoUnitsEndTheInputEvenWithAHalfHeld)
{
    // The held half goes out as U+FFFD in a read of its own; after a call
    // that delivered nothing the console is not asked again, so nothing
    // typed later is taken.
    FakeConsole console;
    console.script = {u"a\xD83D", u"", u"never"};
    const auto [text, err] = parts(readConsoleToEnd(console));
    EXPECT_FALSE(err);
    EXPECT_EQ(text, "a\xEF\xBF\xBD");
    EXPECT_EQ(console.counts.size(), 2u);
}

TEST(ConsoleInput, HalfAPairAsksTheConsoleAgainWithinTheSameRead)
{
    FakeConsole console;
    console.script = {u"\xD83D", u"\xDE00" u"b"};
    ConsoleInput input;
    const Read first = readOnce(input, console, 20000);
    EXPECT_FALSE(first.err);
    EXPECT_EQ(first.bytes, "\xF0\x9F\x98\x80" "b");
    // the second call goes in behind the held unit, with room for one less
    EXPECT_EQ(console.counts, (std::vector<std::size_t>{10000, 9999}));
}

TEST(ConsoleInput, HeldHalfWaitsForTheNextRead)
{
    FakeConsole console;
    console.script = {u"a\xD83D", u"\xDE00" u"b"};
    ConsoleInput input;
    EXPECT_EQ(readOnce(input, console, 20000).bytes, "a");
    EXPECT_EQ(readOnce(input, console, 20000).bytes, "\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(console.counts, (std::vector<std::size_t>{10000, 9999}));
}

TEST(ConsoleInput, CountOfUnitsAskedFor)
{
    struct Case {
        std::size_t room;
        bool held;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {512, false, 512},    {1, false, 1},       {9999, false, 9999}, {10000, false, 10000},
        {20000, false, 10000}, {20000, true, 9999}, {9999, true, 9999},  {100, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << (c.held ? ", a unit held" : ""));
        FakeConsole console;
        // a lone high half is held and makes the read ask again
        console.script = c.held ? std::vector<std::variant<std::u16string, Error>>{u"\xD800", u"x"}
                                : std::vector<std::variant<std::u16string, Error>>{u"x"};
        ConsoleInput input;
        (void)readOnce(input, console, c.room);
        EXPECT_EQ(console.counts.back(), c.expected);
    }
}

TEST(ConsoleInput, PendingBytesAreHandedOutAcrossReads)
{
    FakeConsole console;
    console.script = {u"\u00E9\u00E9\u00E9\u00E9"}; // four units, eight bytes
    ConsoleInput input;
    EXPECT_EQ(readOnce(input, console, 4).bytes, "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(readOnce(input, console, 3).bytes, "\xC3\xA9\xC3"); // a read may end inside a character
    EXPECT_EQ(readOnce(input, console, 4).bytes, "\xA9");
    EXPECT_EQ(console.counts, std::vector<std::size_t>{4}); // all from one console call
    EXPECT_EQ(readOnce(input, console, 4).bytes, "");
    EXPECT_EQ(console.counts.size(), 2u);
}

TEST(ConsoleInput, ReadThatMeetsCtrlZFirstUsesItUp)
{
    // The launcher stops at the first read that delivers nothing; a read
    // after it would get what followed the Ctrl+Z, without a console call.
    FakeConsole console;
    console.script = {u"ab\x1A" u"cd"};
    ConsoleInput input;
    EXPECT_EQ(readOnce(input, console, 512).bytes, "ab");
    EXPECT_EQ(readOnce(input, console, 512).bytes, "");
    EXPECT_EQ(readOnce(input, console, 512).bytes, "cd");
    EXPECT_EQ(console.counts.size(), 1u);
}

TEST(ConsoleInput, CtrlZBeyondTheRoomIsFoundByTheNextRead)
{
    for (const std::size_t room : {4u, 5u, 7u}) {
        SCOPED_TRACE(room);
        FakeConsole console;
        console.script = {u"\u00E9\u00E9\x1A\u00E9"}; // C3 A9 C3 A9 1A C3 A9
        ConsoleInput input;
        EXPECT_EQ(readOnce(input, console, room).bytes, "\xC3\xA9\xC3\xA9");
        const Read second = readOnce(input, console, room);
        EXPECT_FALSE(second.err);
        EXPECT_EQ(second.bytes, "");
        EXPECT_EQ(console.counts.size(), 1u);
    }
}

TEST(ConsoleInput, LongTypedTextArrivesWhole)
{
    // more units than one call takes, and more bytes than one read is offered
    std::u16string typed;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        typed += u"\u20AC\xD83D\xDE00";
        expected += "\xE2\x82\xAC\xF0\x9F\x98\x80";
    }
    typed += u"\r\n";
    expected += "\r\n";
    FakeConsole console;
    console.script = {typed, u"\x1A\r\n"};
    const auto [text, err] = parts(readConsoleToEnd(console));
    EXPECT_FALSE(err);
    EXPECT_EQ(text, expected);
    for (const std::size_t count : console.counts) EXPECT_LE(count, 10000u);
}

TEST(ConsoleInput, AConsoleErrorIsTheReadsError)
{
    const Error failure = Error::operation("read", "/dev/stdin", Error::systemCode(6));
    {
        FakeConsole console;
        console.script = {failure};
        ConsoleInput input;
        const Read r = readOnce(input, console, 512);
        ASSERT_TRUE(r.err);
        EXPECT_EQ(r.err.message(fakeSystemMessage), "read /dev/stdin: <text of 6>");
        EXPECT_EQ(r.bytes, "");
    }
    {
        // after text has come: the whole read fails, and no bytes are kept
        FakeConsole console;
        console.script = {u"abc\r\n", failure, u"never"};
        const auto [text, err] = parts(readConsoleToEnd(console));
        ASSERT_TRUE(err);
        EXPECT_EQ(err.message(fakeSystemMessage), "read /dev/stdin: <text of 6>");
        EXPECT_FALSE(text) << "bytes kept from a failed read";
        EXPECT_EQ(console.counts.size(), 2u);
    }
    {
        // while a half is held: the error, not the half
        FakeConsole console;
        console.script = {u"\xD83D", failure};
        ConsoleInput input;
        const Read r = readOnce(input, console, 512);
        ASSERT_TRUE(r.err);
        EXPECT_EQ(r.err.code(), 6u);
    }
}
