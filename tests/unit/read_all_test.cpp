#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/result_parts.hpp"
#include "core/input/read_all.hpp"

using namespace std::string_literals;
using launcher::Bytes;
using launcher::Error;
using launcher::readAll;

using launcher::testing::parts;

namespace {

std::string fakeSystemMessage(std::uint32_t code) { return "<text of " + std::to_string(code) + ">"; }

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A stream that hands out scripted pieces, one per read, and then its end.
// Each piece must fit into the room offered.
struct ScriptedStream {
    std::vector<std::variant<std::string, Error>> script;
    std::size_t next = 0;
    std::vector<std::size_t> offered;

    launcher::ReadFunction function()
    {
        return [this](char* room, std::size_t size) -> launcher::Result<std::size_t> {
            offered.push_back(size);
            if (next == script.size()) return std::size_t{0};
            const auto& step = script[next++];
            if (const Error* err = std::get_if<Error>(&step)) return *err;
            const std::string& piece = std::get<std::string>(step);
            EXPECT_LE(piece.size(), size) << "a piece larger than the room offered";
            const std::size_t n = std::min(piece.size(), size);
            std::memcpy(room, piece.data(), n);
            return n;
        };
    }
};

// A file of `length` bytes that fills whatever room it is offered, at most
// `most` bytes per read.
struct FileStream {
    explicit FileStream(std::size_t length, std::size_t most = SIZE_MAX) : length(length), most(most) {}

    std::size_t length;
    std::size_t most;
    std::size_t position = 0;
    std::size_t maxReads = SIZE_MAX; // then it fails, so that a slow growth shows quickly
    std::vector<std::size_t> offered;

    launcher::ReadFunction function()
    {
        return [this](char* room, std::size_t size) -> launcher::Result<std::size_t> {
            offered.push_back(size);
            if (offered.size() > maxReads) return Error::text("too many reads");
            const std::size_t n = std::min({size, most, length - position});
            for (std::size_t i = 0; i < n; ++i) room[i] = static_cast<char>((position + i) % 251);
            position += n;
            return n;
        };
    }
};

} // namespace

TEST(ReadAll, EmptyInput)
{
    ScriptedStream s;
    const auto [bytes, err] = parts(readAll("/dev/stdin", s.function()));
    EXPECT_FALSE(err);
    EXPECT_EQ(bytes, Bytes());
    EXPECT_EQ(s.offered, std::vector<std::size_t>{512});
}

TEST(ReadAll, PiecesAreAppendedInOrderUntilAReadGivesNothing)
{
    ScriptedStream s;
    s.script = {"abc"s, "\0\x1A\r\n"s, "\xEF\xBB\xBF"s, std::string(512, 'x'), "end"s};
    const auto [bytes, err] = parts(readAll("/dev/stdin", s.function()));
    EXPECT_FALSE(err);
    EXPECT_EQ(text(*bytes), "abc\0\x1A\r\n\xEF\xBB\xBF"s + std::string(512, 'x') + "end");
    ASSERT_EQ(s.offered.size(), 6u); // five pieces and the end
    EXPECT_EQ(s.offered.front(), 512u);
    for (const std::size_t size : s.offered) EXPECT_GE(size, 512u);
}

TEST(ReadAll, NothingIsReadAfterTheEnd)
{
    ScriptedStream s;
    s.script = {"abc"s, ""s, "never"s};
    const auto [bytes, err] = parts(readAll("/dev/stdin", s.function()));
    EXPECT_FALSE(err);
    EXPECT_EQ(text(*bytes), "abc");
    EXPECT_EQ(s.next, 2u);
}

TEST(ReadAll, AnErrorEndsTheReadingWithItAndNoBytes)
{
    const Error failure = Error::operation("read", "/dev/stdin", Error::systemCode(6));
    struct Case {
        const char* what;
        std::vector<std::variant<std::string, Error>> script;
        std::size_t reads; // the failing one is the last
    };
    const std::vector<Case> cases = {
        {"first read", {failure}, 1},
        {"after some bytes", {"abc"s, std::string(600, 'y'), failure, "never"s}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedStream s;
        s.script = c.script;
        const auto [bytes, err] = parts(readAll("/dev/stdin", s.function()));
        ASSERT_TRUE(err);
        EXPECT_EQ(err.message(fakeSystemMessage), "read /dev/stdin: <text of 6>");
        EXPECT_FALSE(bytes) << "a failed read has no bytes";
        EXPECT_EQ(s.offered.size(), c.reads);
    }
}

TEST(ReadAll, InputBeyondTheLimitIsTheNotEnoughMemoryError)
{
    FileStream endless(SIZE_MAX);
    const auto [bytes, err] = parts(readAll("/dev/stdin", endless.function(), 100000));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(fakeSystemMessage), "read /dev/stdin: <text of 8>");
    EXPECT_EQ(err.code(), launcher::notEnoughMemoryCode);
    EXPECT_FALSE(bytes) << "a failed read has no bytes";
    EXPECT_LE(endless.position, 100000u);

    // the stream's name is the one given
    FileStream again(SIZE_MAX);
    EXPECT_EQ(readAll("CONIN$", again.function(), 4096).error().message(fakeSystemMessage), "read CONIN$: <text of 8>");

    // well inside the limit, the same reader is fine
    FileStream small(50000);
    const auto [fits, fitsErr] = parts(readAll("/dev/stdin", small.function(), 100000));
    EXPECT_FALSE(fitsErr);
    EXPECT_EQ(fits->size(), 50000u);
}

TEST(ReadAll, LargeInputTakesFewReads)
{
    const std::size_t length = 8u << 20; // 8 MiB
    FileStream file(length);
    file.maxReads = 40; // about log(8 MiB / 512) reads expected
    const auto [bytes, err] = parts(readAll("/dev/stdin", file.function()));
    ASSERT_FALSE(err) << err.message(fakeSystemMessage);
    ASSERT_EQ(bytes->size(), length);
    for (std::size_t i = 0; i < length; i += 4093)
        ASSERT_EQ(std::size_t{static_cast<unsigned char>((*bytes)[i])}, i % 251);

    // every read fills the room it was offered, so before each read the
    // buffer has just grown: its size (the bytes so far and the room)
    // grows by a constant factor, never by a constant amount
    ASSERT_EQ(file.offered.front(), 512u);
    std::size_t used = 0, previousSize = 0;
    for (std::size_t i = 0; i + 1 < file.offered.size(); ++i) {
        const std::size_t size = used + file.offered[i];
        ASSERT_GE(file.offered[i], 512u);
        if (i >= 4) {
            ASSERT_GE(size, previousSize + previousSize / 4) << "read " << i;
        }
        previousSize = size;
        used += file.offered[i];
    }
}

TEST(ReadAll, RoomIsEnlargedOnlyWhenLessThan512AreFree)
{
    // a pipe that trickles: 100 bytes per read
    FileStream pipe(20000, 100);
    const auto [bytes, err] = parts(readAll("/dev/stdin", pipe.function()));
    ASSERT_FALSE(err);
    ASSERT_EQ(bytes->size(), 20000u);
    std::size_t enlargements = 0;
    for (std::size_t i = 1; i < pipe.offered.size(); ++i) {
        const std::size_t freeAfter = pipe.offered[i - 1] - std::min<std::size_t>(100, pipe.offered[i - 1]);
        ASSERT_GE(pipe.offered[i], 512u);
        if (freeAfter >= 512) {
            ASSERT_EQ(pipe.offered[i], freeAfter) << "read " << i << " enlarged the buffer";
        } else {
            ++enlargements;
        }
    }
    EXPECT_LE(enlargements, 12u);
}

// The buffer grows when fewer than 512 bytes are free, and not when exactly
// 512 are: after 512 bytes it has doubled to 1024, which leaves exactly 512.
TEST(ReadAll, ExactlyFiveHundredAndTwelveFreeBytesAreEnough)
{
    ScriptedStream s;
    s.script = {std::string(512, 'a'), std::string(10, 'b')};
    const auto [bytes, err] = parts(readAll("/dev/stdin", s.function()));
    ASSERT_FALSE(err);
    EXPECT_EQ(text(*bytes), std::string(512, 'a') + std::string(10, 'b'));
    // 1024 - 512 free, then 1536 (half as much again) - 522
    EXPECT_EQ(s.offered, (std::vector<std::size_t>{512, 512, 1014}));
}
