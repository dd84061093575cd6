// The road from the caller's bytes on standard input to the agent's one
// argument: trimming, bytes that must pass unchanged, the command line the
// agent receives, and the ways a caller can hand over its input.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

struct AddressCase {
    const char* name;
    Source source;
    std::vector<std::string> pieces;
    std::string argument;      // argv[1] as the agent's C runtime splits it
    std::string commandLineEnd; // the agent's raw command line after its path and one blank
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class RoadAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(RoadAddress, ArrivesAsTheOneArgument)
{
    const AddressCase& c = GetParam();
    Installation inst;
    // The expected command lines below begin with the agent's path unquoted.
    ASSERT_EQ(inst.agent.find_first_of(L" \t\""), std::wstring::npos) << utf8(inst.agent);
    Launch l = launchOf(inst, c.pieces);
    l.input = c.source;
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    ASSERT_EQ(ran.report.argv.size(), 2u) << ran.report.commandLine;
    EXPECT_EQ(ran.report.argv[0], utf8(inst.agent));
    EXPECT_EQ(ran.report.argv[1], c.argument);
    EXPECT_EQ(ran.report.commandLine, utf8(inst.agent) + " " + c.commandLineEnd);
}

// Bytes are written as C++ escapes; U+FFFD is EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoadAddress,
    ::testing::Values(
        AddressCase{"BlanksAndLineEndAround", Source::pipe, {"  https://idp.example", ".com/x \r\n"},
                    "--idpUrl=https://idp.example.com/x", "--idpUrl=https://idp.example.com/x"},
        AddressCase{"OnlyWhiteSpace", Source::pipe, {" \t\r\n\v\f "}, "--idpUrl=", "--idpUrl="},
        AddressCase{"UnicodeWhiteSpaceAround", Source::pipe,
                    {"\xC2\xA0\xE3\x80\x80https://idp.example/u\xE2\x80\xA8\xC2\x85\xE2\x80\x8A"},
                    "--idpUrl=https://idp.example/u", "--idpUrl=https://idp.example/u"},
        AddressCase{"InnerLineEndStaysUnquoted", Source::pipe, {"a\r\nb\n"}, "--idpUrl=a\r\nb", "--idpUrl=a\r\nb"},
        AddressCase{"InnerLineEndFromFile", Source::file, {"a\r\nb\n"}, "--idpUrl=a\r\nb", "--idpUrl=a\r\nb"},
        AddressCase{"CtrlZFromPipe", Source::pipe, {"https://idp.example/\x1A"}, "--idpUrl=https://idp.example/\x1A",
                    "--idpUrl=https://idp.example/\x1A"},
        AddressCase{"CtrlZInsideFromFile", Source::file, {"a\x1A" "b\r\n"}, "--idpUrl=a\x1A" "b", "--idpUrl=a\x1A" "b"},
        AddressCase{"ByteOrderMarkIsNoWhiteSpace", Source::pipe, {"\xEF\xBB\xBF idp\n"}, "--idpUrl=\xEF\xBB\xBF idp",
                    "\"--idpUrl=\xEF\xBB\xBF idp\""},
        AddressCase{"ByteOrderMarkFromFile", Source::file, {"\xEF\xBB\xBFidp"}, "--idpUrl=\xEF\xBB\xBFidp",
                    "--idpUrl=\xEF\xBB\xBFidp"},
        AddressCase{"InvalidByteStopsTrimmingAndBecomesReplacement", Source::pipe, {" a \xFF \n"},
                    "--idpUrl=a \xEF\xBF\xBD", "\"--idpUrl=a \xEF\xBF\xBD\""},
        AddressCase{"PercentSignsCopied", Source::pipe, {"https://x/?q=a%20b%v&%%\n"},
                    "--idpUrl=https://x/?q=a%20b%v&%%", "--idpUrl=https://x/?q=a%20b%v&%%"},
        AddressCase{"InnerBlankAndTabQuoteTheArgument", Source::pipe, {"a b\tc"}, "--idpUrl=a b\tc",
                    "\"--idpUrl=a b\tc\""},
        AddressCase{"QuoteEscapedNotEnclosed", Source::pipe, {"a\"b"}, "--idpUrl=a\"b", "--idpUrl=a\\\"b"},
        AddressCase{"BackslashBeforeQuoteDoubled", Source::pipe, {"a \\\"b"}, "--idpUrl=a \\\"b",
                    "\"--idpUrl=a \\\\\\\"b\""},
        AddressCase{"TwoBackslashesBeforeQuote", Source::pipe, {"a\\\\\"b"}, "--idpUrl=a\\\\\"b",
                    "--idpUrl=a\\\\\\\\\\\"b"},
        AddressCase{"TrailingBackslashesDoubledWhenEnclosed", Source::pipe, {"a b\\\\"}, "--idpUrl=a b\\\\",
                    "\"--idpUrl=a b\\\\\\\\\""},
        AddressCase{"TrailingBackslashesKeptWhenNotEnclosed", Source::pipe, {"a\\\\"}, "--idpUrl=a\\\\",
                    "--idpUrl=a\\\\"},
        AddressCase{"InnerBackslashesStaySingle", Source::pipe, {"C:\\a\\\\b c"}, "--idpUrl=C:\\a\\\\b c",
                    "\"--idpUrl=C:\\a\\\\b c\""}),
    testing::caseName);

// Every input that holds no address still starts the agent, with the option
// and nothing after its equals sign.
struct EmptyCase {
    const char* name;
    Source source;
    std::vector<std::string> pieces;
};
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class RoadEmptyInput : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(RoadEmptyInput, StartsTheAgentWithTheBareOption)
{
    Installation inst;
    Launch l = launchOf(inst, GetParam().pieces);
    l.input = GetParam().source;
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[1], "--idpUrl=");
    EXPECT_EQ(ran.report.commandLine, utf8(inst.agent) + " --idpUrl=");
}

INSTANTIATE_TEST_SUITE_P(Cases, RoadEmptyInput,
                         ::testing::Values(EmptyCase{"PipeClosedAtOnce", Source::pipe, {}},
                                           EmptyCase{"NullDevice", Source::nul, {}},
                                           EmptyCase{"EmptyFile", Source::file, {}},
                                           EmptyCase{"BlankLinesInPipe", Source::pipe, {"\r\n", "  ", "\r\n"}}),
                         testing::caseName);

// A long address written in pieces of odd sizes, some beyond the first
// read's 512 bytes, arrives whole and in order.
TEST(RoadInput, PiecesOfAPipeArriveWholeAndInOrder)
{
    Installation inst;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string address;
    for (std::size_t i = 0; i < 6000; ++i) address += alphabet[(i * 7 + i / 40) % alphabet.size()];
    std::vector<std::string> pieces = {"   "};
    std::size_t at = 0;
    for (const std::size_t size : {1, 511, 512, 513, 700, 3, 2000}) {
        pieces.push_back(address.substr(at, size));
        at += size;
    }
    pieces.push_back(address.substr(at));
    pieces.push_back(" \r\n");

    AgentRun ran;
    ASSERT_TRUE(runsAgent(launchOf(inst, pieces), ran));
    EXPECT_EQ(ran.outcome.piecesAccepted, pieces.size());
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[1], "--idpUrl=" + address);
}

// The launcher does not end its input early: the agent starts only after
// the writer has closed the pipe, however long it keeps it open.
TEST(RoadInput, InputIsReadUntilTheWriterCloses)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp", ".example/late"});
    l.pieceGapMs = 1500;
    l.holdOpenMs = 1500;
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    EXPECT_TRUE(ran.outcome.inputClosedBeforeEnd);
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[1], "--idpUrl=https://idp.example/late");
}

// An input that never ends keeps the launcher waiting: it starts nothing
// and writes nothing until its caller gives up.
TEST(RoadInput, AnOpenPipeKeepsTheLauncherWaiting)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/never-closed"});
    l.holdOpenMs = 30000;
    l.timeoutMs = 3000;
    const Outcome o = run(l);
    EXPECT_TRUE(o.timedOut);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
}

// Whatever the launcher's own command line holds, the agent gets the same
// start: the two reports are the same bytes.
TEST(RoadInput, OwnArgumentsChangeNothing)
{
    Installation inst;
    Launch plain = launchOf(inst, {"https://idp.example/args\n"});
    AgentRun without;
    ASSERT_TRUE(runsAgent(plain, without));

    for (const wchar_t* arguments : {L"--idpUrl=https://evil.example", L"\"a b\" c\\\" -h /?", L"- --", L"\"\""}) {
        Launch withArgs = plain;
        withArgs.arguments = arguments;
        const Outcome o = run(withArgs);
        EXPECT_EQ(o.exitCode, 0u) << utf8(arguments) << ": " << o.err;
        EXPECT_EQ(o.err, "") << utf8(arguments);
        EXPECT_EQ(o.out, without.outcome.out) << utf8(arguments);
    }
    ASSERT_EQ(without.report.argv.size(), 2u);
    EXPECT_EQ(without.report.argv[1], "--idpUrl=https://idp.example/args");
}

} // namespace
} // namespace launcher::e2e
