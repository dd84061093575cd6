// Input that must not reach the agent: a zero byte, which a command line
// cannot carry, and addresses too long for one, which some systems would cut
// short without a word. Each is refused before anything starts.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

using namespace std::string_literals;

struct ZeroCase {
    const char* name;
    Source source;
    std::vector<std::string> pieces;
};
void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class RoadZeroByte : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(RoadZeroByte, IsRefusedAndNothingStarts)
{
    Installation inst;
    ReportFile reportFile;
    Launch l = launchOf(inst, GetParam().pieces);
    l.input = GetParam().source;
    l.environment = environmentWith({reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, forkExecMessage(inst.agent, "invalid argument")), "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(reportFile.written());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadZeroByte,
    ::testing::Values(ZeroCase{"Inside", Source::pipe, {"https://idp.example/a\0b"s}},
                      ZeroCase{"InAPieceOfItsOwn", Source::pipe, {"https://idp", "\0"s, ".example\r\n"}},
                      ZeroCase{"OnlyZeroBytes", Source::pipe, {"\0\0\0"s}},
                      ZeroCase{"ZeroBetweenBlanks", Source::pipe, {"  \0  \r\n"s}},
                      ZeroCase{"ZeroAfterTheLineEnd", Source::pipe, {"https://idp.example\r\n\0"s}},
                      ZeroCase{"FromAFile", Source::file, {"\0https://idp.example"s}}),
    testing::caseName);

// The agent's command line: its path, one blank and the option, which for
// these addresses (no blank, tab, quote or backslash) is written unchanged.
// With its closing zero it may take 32,767 UTF-16 units.
constexpr std::size_t commandLineRoom = 32767;

std::size_t addressUnitsAtTheLimit(const Installation& inst)
{
    return commandLineRoom - 1 - inst.agent.size() - 1 - std::string("--idpUrl=").size();
}

std::string repeated(const std::string& character, std::size_t times)
{
    std::string out;
    out.reserve(character.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += character;
    return out;
}

// One character of the fill, written in UTF-8, stands for one UTF-16 unit.
struct LimitCase {
    const char* name;
    std::string fill;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class RoadCommandLineLimit : public ::testing::TestWithParam<LimitCase> {};

// The last unit of room is used by a distinct character, so that a line cut
// short by one unit shows.
TEST_P(RoadCommandLineLimit, LineThatFitsArrivesWhole)
{
    Installation inst;
    ASSERT_EQ(inst.agent.find_first_of(L" \t\""), std::wstring::npos) << utf8(inst.agent);
    const std::string address = repeated(GetParam().fill, addressUnitsAtTheLimit(inst) - 1) + "Z";
    AgentRun ran;
    ASSERT_TRUE(runsAgent(launchOf(inst, {address, "\r\n"}), ran));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_TRUE(ran.report.argv[1] == "--idpUrl=" + address)
        << "argument of " << ran.report.argv[1].size() << " bytes, expected " << address.size() + 9;
    EXPECT_EQ(wide(ran.report.commandLine).size(), commandLineRoom - 1);
}

TEST_P(RoadCommandLineLimit, OneUnitMoreIsRefused)
{
    Installation inst;
    ASSERT_EQ(inst.agent.find_first_of(L" \t\""), std::wstring::npos) << utf8(inst.agent);
    ReportFile reportFile;
    const std::string address = repeated(GetParam().fill, addressUnitsAtTheLimit(inst) + 1);
    Launch l = launchOf(inst, {address});
    l.environment = environmentWith({reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, forkExecMessage(inst.agent, systemMessage(ERROR_FILENAME_EXCED_RANGE))), "");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(reportFile.written());
}

// "é" is two bytes and one unit: the limit counts units, not bytes.
INSTANTIATE_TEST_SUITE_P(Cases, RoadCommandLineLimit,
                         ::testing::Values(LimitCase{"Ascii", "a"}, LimitCase{"TwoByteCharacters", "\xC3\xA9"}),
                         testing::caseName);

// A quote in the address takes two units on the command line, a blank two
// more for the enclosing quotes: the limit is that of the written line.
TEST(RoadBadInput, QuotingCountsTowardsTheLimit)
{
    Installation inst;
    ASSERT_EQ(inst.agent.find_first_of(L" \t\""), std::wstring::npos) << utf8(inst.agent);
    ReportFile reportFile;
    // Fits as text, but its quote is written as two units and tips it over.
    const std::string address = repeated("a", addressUnitsAtTheLimit(inst) - 1) + "\"";
    Launch l = launchOf(inst, {address});
    l.environment = environmentWith({reportFile.setting()});
    const Outcome o = run(l);
    EXPECT_EQ(o.exitCode, 1u);
    EXPECT_EQ(checkLogLine(o, forkExecMessage(inst.agent, systemMessage(ERROR_FILENAME_EXCED_RANGE))), "");
    EXPECT_FALSE(reportFile.written());
}

// One unit less of text, and the same escaped quote just fits.
TEST(RoadBadInput, EscapedQuoteAtTheLimitStillStarts)
{
    Installation inst;
    ASSERT_EQ(inst.agent.find_first_of(L" \t\""), std::wstring::npos) << utf8(inst.agent);
    const std::string address = repeated("a", addressUnitsAtTheLimit(inst) - 2) + "\"";
    AgentRun ran;
    ASSERT_TRUE(runsAgent(launchOf(inst, {address}), ran));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_TRUE(ran.report.argv[1] == "--idpUrl=" + address) << "argument of " << ran.report.argv[1].size() << " bytes";
    EXPECT_EQ(wide(ran.report.commandLine).size(), commandLineRoom - 1);
}

// An address far too long for a command line, and what became of it: the
// agent must never have run, whatever the run ended with.
class RoadTooLong : public ::testing::Test {
protected:
    Outcome runWith(std::string piece, unsigned rounds, DWORD timeoutMs = 60000)
    {
        Launch l = launchOf(inst, {std::move(piece)});
        l.rounds = rounds;
        l.pieceGapMs = rounds > 1 ? 0 : l.pieceGapMs;
        l.timeoutMs = timeoutMs;
        l.environment = environmentWith({reportFile.setting()});
        Outcome o = run(l);
        EXPECT_FALSE(o.timedOut);
        EXPECT_EQ(o.exitCode, 1u);
        EXPECT_EQ(o.out, "");
        EXPECT_FALSE(reportFile.written());
        return o;
    }
    std::string refusedAsTooLong() const
    {
        return forkExecMessage(inst.agent, systemMessage(ERROR_FILENAME_EXCED_RANGE));
    }

    Installation inst;
    ReportFile reportFile;
};

TEST_F(RoadTooLong, AddressOf40000BytesIsRefused)
{
    const Outcome o = runWith("https://idp.example/" + std::string(40000 - 20, 'x'), 1);
    EXPECT_EQ(checkLogLine(o, refusedAsTooLong()), "");
}

// 64 MiB through the pipe are read whole (every piece taken) and then
// refused like any address too long for a command line: no crash, no hang.
TEST_F(RoadTooLong, SixtyFourMebibytesOfInput)
{
    const Outcome o = runWith(std::string(4 << 20, 'y'), 16);
    EXPECT_EQ(o.piecesAccepted, 16u);
    EXPECT_EQ(checkLogLine(o, refusedAsTooLong()), "");
}

// An input the launcher can read whole but hardly hold more than once: the
// run must still end with one log line and status 1, by whichever failure
// comes first (out of memory while reading or later, or a command line too
// long), never with a crash. Slow under Wine, so with time to spare.
TEST_F(RoadTooLong, InputThatFillsMemoryEndsInAnOrderlyFailure)
{
    const Outcome o = runWith(std::string(8 << 20, 'y'), 40, 600000); // 320 MiB
    const std::string outOfMemory = systemMessage(ERROR_NOT_ENOUGH_MEMORY);
    std::string why;
    for (const std::string& message : {"read /dev/stdin: " + outOfMemory, outOfMemory, refusedAsTooLong()}) {
        const std::string mismatch = checkLogLine(o, message);
        if (mismatch.empty()) return;
        why += mismatch + "\n";
    }
    ADD_FAILURE() << why;
}

} // namespace
} // namespace launcher::e2e
