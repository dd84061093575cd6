/*
 * Checks conversion between UTF-16 units and UTF-8 bytes in both directions, using tables and
 * whole ranges of code points. From units to bytes, each unpaired surrogate becomes U+FFFD. From
 * bytes to units, each byte that does not start a valid sequence becomes its own U+FFFD, and
 * utf16Length must give the count of units that utf8ToUtf16 produces. Fixed-seed generated unit
 * strings then check that the two conversions, one after the other, replace exactly the unpaired
 * halves and nothing else.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf16.hpp"
#include "core/text/utf8.hpp"
#include "tests/unit/text_helpers.hpp"

using namespace std::string_literals;
using launcher::utf16ToUtf8;
using launcher::utf8ToUtf16;

namespace {

// U+FFFD in UTF-8, the three bytes expected for every replaced unit or byte in these tables.
const std::string replacement = "\xEF\xBF\xBD";

} // namespace

TEST(Utf16ToUtf8, PairsAndUnpairedSurrogates)
{
    struct Case {
        std::u16string units;
        std::string expected;
    };
    // A high half directly followed by a low half gives one four-byte sequence. For example, D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written F0 9F 98 80. Any other
    // surrogate gives one replacement of its own.
    const std::vector<Case> cases = {
        {u"", ""},
        {u"C:\\Tools", "C:\\Tools"},
        {u"\u00E9\u03A9\u20AC", "\xC3\xA9\xCE\xA9\xE2\x82\xAC"},
        {u"a\0b"s, "a\0b"s},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"}, // U+10000
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"}, // U+10FFFF
        {{0xD800}, replacement},                // high half at the end
        {{0xDC00}, replacement},                // low half alone
        {{0xDFFF}, replacement},
        {{'a', 0xD800, 'b'}, "a" + replacement + "b"},
        {{'a', 0xDC00, 'b'}, "a" + replacement + "b"},
        // low then high is no pair: two replacements, one unit each
        {{0xDC00, 0xD800}, replacement + replacement},
        // a high half followed by a whole pair: only the first is unpaired
        {{0xD800, 0xD83D, 0xDE00}, replacement + "\xF0\x9F\x98\x80"},
        // a pair followed by a stray low half
        {{0xD83D, 0xDE00, 0xDE00}, "\xF0\x9F\x98\x80" + replacement},
        {{0xD800, 0xD800}, replacement + replacement},
        {{0xFFFD}, replacement},
        {{0xFFFF}, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(utf16ToUtf8(c.units), c.expected);
    }
}

TEST(Utf16ToUtf8, TheViewEndsThePairEvenWhenMoreUnitsFollowInMemory)
{
    const std::u16string units = {0xD83D, 0xDE00};
    // The view holds only the high half, so it is unpaired; the low half that still sits in the
    // string's memory must not be read.
    EXPECT_EQ(utf16ToUtf8(std::u16string_view(units).substr(0, 1)), replacement);
}

TEST(Utf8ToUtf16, EachBadByteBecomesOneReplacement)
{
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    // Bytes are replaced one at a time, so a bad three-byte run gives three replacements, not one.
    // A cut-short sequence followed by "a" still yields the "a".
    const std::vector<Case> cases = {
        {"", u""},
        {"abc", u"abc"},
        {"a\0b"s, u"a\0b"s},
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"\xFF", u"\uFFFD"},
        {"a\x80z", u"a\uFFFDz"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                    // over-long "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},          // over-long "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},          // encoded surrogate
        {"\xED\xA0\xBD\xED\xB8\x80", std::u16string(6, u'\uFFFD')}, // a pair encoded as two surrogates
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xE2\x82", u"\uFFFD\uFFFD"},                    // cut short
        {"\xE2\x82" "a", u"\uFFFD\uFFFDa"},
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"\xEF\xBF\xBD", u"\uFFFD"}, // a real U+FFFD is just itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(utf8ToUtf16(c.bytes), c.expected);
        // the length alone, counted without making the units
        EXPECT_EQ(launcher::utf16Length(c.bytes), c.expected.size());
    }
}

TEST(Utf16, AppendUtf16WritesPairsAboveTheBasicPlane)
{
    struct Case {
        char32_t codePoint;
        std::u16string expected;
    };
    // Above 0xFFFF the value less 0x10000 is split into ten-bit halves. For example, 0x10FFFF
    // gives 0xFFFFF, and 0x3FF + 0xD800 = 0xDBFF with 0x3FF + 0xDC00 = 0xDFFF.
    const std::vector<Case> cases = {
        {0x0000, std::u16string(1, u'\0')}, {0xFFFF, {0xFFFF}},         {0x10000, {0xD800, 0xDC00}},
        {0x1F600, {0xD83D, 0xDE00}},        {0x10FFFF, {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        std::u16string out;
        launcher::appendUtf16(out, c.codePoint);
        EXPECT_EQ(out, c.expected) << std::hex << static_cast<unsigned>(c.codePoint);
    }
}

TEST(Utf16, SurrogateClasses)
{
    // Each class is tested at its edges and one step outside them: high halves run from D800 to
    // DBFF, low halves from DC00 to DFFF.
    EXPECT_FALSE(launcher::isSurrogate(0xD7FF));
    EXPECT_TRUE(launcher::isHighSurrogate(0xD800));
    EXPECT_TRUE(launcher::isHighSurrogate(0xDBFF));
    EXPECT_FALSE(launcher::isHighSurrogate(0xDC00));
    EXPECT_TRUE(launcher::isLowSurrogate(0xDC00));
    EXPECT_TRUE(launcher::isLowSurrogate(0xDFFF));
    EXPECT_FALSE(launcher::isSurrogate(0xE000));
}

TEST(Utf16, EveryScalarValueRoundTrips)
{
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogates are skipped because they are not scalar values. Every other code point must
        // take one unit below U+10000 and two above, and must come back as the same bytes.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string bytes = launcher::testing::utf8Of(cp);
        const std::u16string units = utf8ToUtf16(bytes);
        ASSERT_EQ(units.size(), cp < 0x10000 ? 1u : 2u) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(utf16ToUtf8(units), bytes) << std::hex << static_cast<unsigned>(cp);
    }
}

// Generated unit strings with surrogates in every position: the UTF-8 is
// always well formed, and what comes back is the input with each unpaired
// half, and only that, replaced by U+FFFD.
TEST(Utf16, GeneratedUnitsComeBackWithOnlyUnpairedHalvesReplaced)
{
    // The alphabet holds both halves at their edges, one real pair (D83D, DE00) and a zero unit.
    // Random draws then produce pairs, lone halves and reversed halves.
    const std::vector<char16_t> alphabet = {u'a',   u'\u00E9', u'\u20AC', 0xD800, 0xDBFF,
                                            0xDC00, 0xDFFF,    0xD83D,    0xDE00, 0};
    launcher::testing::Generator gen(99);
    for (int i = 0; i < 20000; ++i) {
        std::u16string units;
        // Each string gets zero to eight units.
        for (std::size_t n = gen.below(9); n > 0; --n) units += alphabet[gen.below(alphabet.size())];
        std::u16string repaired = units;
        // The expected result is built by a separate walk from left to right. A high half whose
        // next unit is a low half is skipped together with it; any other surrogate becomes U+FFFD.
        // For example, DC00 D800 DC00 becomes FFFD D800 DC00.
        for (std::size_t k = 0; k < repaired.size(); ++k) {
            const char16_t u = repaired[k];
            if (launcher::isHighSurrogate(u) && k + 1 < repaired.size() && launcher::isLowSurrogate(repaired[k + 1])) {
                ++k;
            } else if (launcher::isSurrogate(u)) {
                repaired[k] = 0xFFFD;
            }
        }
        const std::string bytes = utf16ToUtf8(units);
        // The bytes must decode as valid characters from start to end, so no surrogate was written
        // out as UTF-8.
        for (std::size_t pos = 0; pos < bytes.size();) {
            const launcher::Utf8Char c = launcher::decodeUtf8(bytes, pos);
            ASSERT_TRUE(c.valid);
            pos += c.length;
        }
        // Kept pairs convert back to the same two units, and each U+FFFD converts back as itself.
        ASSERT_EQ(utf8ToUtf16(bytes), repaired);
    }
}
