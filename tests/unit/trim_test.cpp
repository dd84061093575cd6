#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/trim.hpp"
#include "core/text/utf8.hpp"
#include "tests/unit/text_helpers.hpp"

using namespace std::string_literals;
using namespace std::string_view_literals;
using launcher::isWhiteSpace;
using launcher::trimSpace;
using launcher::testing::utf8Of;

namespace {

// Runs that neither begin nor end with white space, one of them non-ASCII.
const std::string A = "https://idp.example.com/saml2/sso";
const std::string B = "RelayState=x";
const std::string C = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // é € 😀

// The 25 code points of Unicode's White_Space property.
const std::vector<char32_t> whiteSpace = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
                                          0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                          0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

// Characters that look like white space or control the text, and are not.
const std::vector<char32_t> notWhiteSpace = {0x0000, 0x001A, 0x001C, 0x001D, 0x001E, 0x001F, 0x180E,
                                             0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0xFFFD};

// Byte runs that are not UTF-8: each byte is a character of its own.
const std::vector<std::string> badBytes = {
    "\x80",             // continuation byte without a lead
    "\xBF",             //
    "\xC0",             // C0 and C1 can only start over-long forms
    "\xC1",             //
    "\xC0\xA0",         // over-long blank
    "\xC1\x85",         // over-long "E"
    "\xE0\x80\xA0",     // over-long blank in three bytes
    "\xF0\x80\x80\xA0", // over-long blank in four bytes
    "\xE0\x82\x85",     // over-long U+0085
    "\xED\xA0\x80",     // encoded surrogate U+D800
    "\xED\xBF\xBF",     // encoded surrogate U+DFFF
    "\xF4\x90\x80\x80", // above U+10FFFF
    "\xF5\x80\x80\x80", // F5 to FF never begin a sequence
    "\xF8",             //
    "\xFE",             //
    "\xFF",             //
    "\xE2\x80",         // U+2000 cut short
    "\xE3\x80",         // U+3000 cut short
    "\xC2",             // U+00A0 cut short
    "\xF0\x9F\x98",     // U+1F600 cut short
};

} // namespace

TEST(TrimSpace, RowsOfTheTrimmingTable)
{
    struct Case {
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        {"  " + A + " \r\n", A},
        {"", ""},
        {"\r\n\t \x0B\x0C", ""},
        {A + "\r\n" + B + "\n", A + "\r\n" + B},
        {A + " " + B + "\t" + C, A + " " + B + "\t" + C},
        {"\xC2\xA0\xE3\x80\x80" + A + "\xE2\x80\xA8\xC2\x85", A},
        {"\xEF\xBB\xBF " + A + "\n", "\xEF\xBB\xBF " + A},
        {"\xE2\x80\x8B" + A, "\xE2\x80\x8B" + A},
        {"\xA0" + A + "\x85\n", "\xA0" + A + "\x85"},
        {" " + A + " \xFF \n", A + " \xFF"},
        {A + "\xE2\x80", A + "\xE2\x80"},
        {A + "\r\n\x00"s, A + "\r\n\x00"s},
        {A + "\x1A", A + "\x1A"},
        {A + "?q=a%20b%v", A + "?q=a%20b%v"},
        {C + "\r\n", C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimSpace(c.input), c.expected);
    }
}

TEST(TrimSpace, TheResultIsARunOfTheInput)
{
    // Nothing is copied or added: the trimmed text points into the input.
    const std::string input = " \t" + A + "\r\n";
    const std::string_view trimmed = trimSpace(input);
    EXPECT_EQ(trimmed.data(), input.data() + 2);
    EXPECT_EQ(trimmed.size(), A.size());
}

TEST(TrimSpace, EveryWhiteSpaceCodePointGoesAtEitherEnd)
{
    for (const char32_t cp : whiteSpace) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(cp));
        const std::string ws = utf8Of(cp);
        EXPECT_EQ(trimSpace(ws + C + ws), C);
        EXPECT_EQ(trimSpace(ws + ws + "x" + ws + ws), "x");
        EXPECT_EQ(trimSpace(ws), "");
        // inside, it stays
        EXPECT_EQ(trimSpace("a" + ws + "b"), "a" + ws + "b");
    }
    std::string all;
    for (const char32_t cp : whiteSpace) all += utf8Of(cp);
    EXPECT_EQ(trimSpace(all + A + all), A);
    EXPECT_EQ(trimSpace(all), "");
}

TEST(TrimSpace, LookAlikesAreNotWhiteSpace)
{
    for (const char32_t cp : notWhiteSpace) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(cp));
        const std::string c = utf8Of(cp);
        EXPECT_EQ(trimSpace(c + "x" + c), c + "x" + c);
        EXPECT_EQ(trimSpace(" " + c + "x" + c + "\r\n"), c + "x" + c);
        EXPECT_EQ(trimSpace(c), c);
    }
}

TEST(TrimSpace, WhiteSpaceIsExactlyTheTwentyFiveCodePoints)
{
    std::vector<char32_t> found;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
        if (isWhiteSpace(cp)) found.push_back(cp);
    EXPECT_EQ(found, whiteSpace);
    EXPECT_FALSE(isWhiteSpace(0x110000));
    EXPECT_FALSE(isWhiteSpace(0xFFFFFFFF));
}

TEST(TrimSpace, BadBytesStopTheTrimmingAtEachEnd)
{
    for (const std::string& bad : badBytes) {
        SCOPED_TRACE(bad);
        // left end: the bad bytes stay, and so does the white space behind them
        EXPECT_EQ(trimSpace(" \xC2\xA0" + bad + " " + A + "\n"), bad + " " + A);
        // right end
        EXPECT_EQ(trimSpace("\t" + A + " " + bad + "\xE3\x80\x80\r\n"), A + " " + bad);
        // alone
        EXPECT_EQ(trimSpace(" " + bad + " "), bad);
        EXPECT_EQ(trimSpace(bad), bad);
    }
}

TEST(TrimSpace, RightEndFindsTheLastCharacterBehindStrayBytes)
{
    struct Case {
        std::string input, expected;
    };
    const std::vector<Case> cases = {
        // a stray continuation byte in front of a white-space sequence
        {"x\x80\xE2\x80\xA8", "x\x80"},
        // a lead byte whose sequence is cut short by a white-space sequence
        {"x\xE2\xC2\xA0", "x\xE2"},
        {"x\xF0\xC2\x85", "x\xF0"},
        // four continuation bytes: more than one sequence could hold
        {"x\x80\x80\x80\x80 ", "x\x80\x80\x80\x80"},
        // a valid sequence followed by one continuation byte too many
        {"x\xC2\xA0\x80", "x\xC2\xA0\x80"},
        // continuation bytes right after the trimmed left end
        {"\xC2\xA0\x80", "\x80"},
        {"\xE3\x80\x80\x80\x80\x80", "\x80\x80\x80"},
        // an over-long white space at the end
        {"x\xC0\xA0", "x\xC0\xA0"},
        {"x\xE0\x80\xA0", "x\xE0\x80\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimSpace(c.input), c.expected);
    }
}

// The trimming steps back from the end; splitting the whole text into
// characters from the front must give the same two ends.
TEST(TrimSpace, AgreesWithSplittingFromTheFront)
{
    const auto reference = [](std::string_view text) {
        std::vector<launcher::Utf8Char> chars;
        for (std::size_t pos = 0; pos < text.size();) {
            chars.push_back(launcher::decodeUtf8(text, pos));
            pos += chars.back().length;
        }
        const auto isWs = [](const launcher::Utf8Char& c) { return c.valid && isWhiteSpace(c.codePoint); };
        std::size_t first = 0, last = chars.size();
        while (first < last && isWs(chars[first])) ++first;
        while (last > first && isWs(chars[last - 1])) --last;
        std::size_t begin = 0;
        for (std::size_t i = 0; i < first; ++i) begin += chars[i].length;
        std::size_t length = 0;
        for (std::size_t i = first; i < last; ++i) length += chars[i].length;
        return text.substr(begin, length);
    };
    const std::vector<std::string_view> pieces = {
        " ",    "\t",   "\r\n", "\xC2\xA0", "\xC2\x85", "\xE2\x80\x80", "\xE2\x80\xA8", "\xE3\x80\x80", "\xE1\x9A\x80",
        "a",    "\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\x80", "\xA0", "\x85", "\xBF", "\xC2", "\xE2",
        "\xE3", "\xF0", "\xF4", "\xFF", "\xC0", "\xED\xA0", "\0"sv,
    };
    launcher::testing::Generator gen(20240601);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = gen.pieces(pieces, 8);
        ASSERT_EQ(trimSpace(text), reference(text)) << testing::PrintToString(text);
    }
}
