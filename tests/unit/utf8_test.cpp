/*
 * Checks decodeUtf8, appendUtf8 and the lead-byte helpers. A valid sequence decodes to its code
 * point and byte length. Anything else is one invalid character of a single byte, whose codePoint
 * is that byte. Exhaustive loops over every scalar value and every two-byte pair, plus fixed-seed
 * generated longer sequences, check that whatever the decoder accepts is the shortest encoding of
 * a scalar value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8.hpp"
#include "tests/unit/text_helpers.hpp"

using launcher::appendUtf8;
using launcher::decodeUtf8;
using launcher::utf8SequenceLength;

namespace {

// True from U+0000 to U+10FFFF, except for the surrogates D800 to DFFF.
bool isScalarValue(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// The number of bytes the shortest form needs. For example, 0x7FF needs 2 and 0x800 needs 3.
std::size_t encodedLength(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

} // namespace

TEST(Utf8, BoundariesOfEachSequenceLength)
{
    struct Case {
        std::string bytes;
        char32_t codePoint;
    };
    // Each table row is the first or last value of a sequence length, or a value next to the
    // surrogate gap.
    const std::vector<Case> cases = {
        {std::string(1, '\0'), 0x0000},
        {"\x7F", 0x007F},
        {"\xC2\x80", 0x0080},
        {"\xDF\xBF", 0x07FF},
        {"\xE0\xA0\x80", 0x0800},
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBD", 0xFFFD},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const launcher::Utf8Char d = decodeUtf8(c.bytes, 0);
        EXPECT_TRUE(d.valid);
        EXPECT_EQ(d.codePoint, c.codePoint);
        EXPECT_EQ(d.length, c.bytes.size());
        EXPECT_EQ(launcher::testing::utf8Of(c.codePoint), c.bytes);
    }
}

TEST(Utf8, BadBytesAreOneByteEach)
{
    // Each text begins with a byte that cannot start a valid sequence at this point. A length of 1
    // lets the caller step on to the very next byte.
    const std::vector<std::string> cases = {
        "\x80",             // continuation without lead
        "\xBF",             //
        "\xC0\x80",         // over-long U+0000
        "\xC1\xBF",         // over-long U+007F
        "\xE0\x9F\xBF",     // over-long U+07FF
        "\xF0\x8F\xBF\xBF", // over-long U+FFFF
        "\xED\xA0\x80",     // U+D800
        "\xED\xBF\xBF",     // U+DFFF
        "\xF4\x90\x80\x80", // U+110000
        "\xF5\x80\x80\x80", //
        "\xFF\xBF\xBF\xBF", //
        "\xC2",             // cut short
        "\xE2\x82",         //
        "\xF0\x9F\x98",     //
        "\xC2\x41",         // a lead byte followed by no continuation byte
        "\xE2\x82\x41",     //
        "\xF0\x9F\x98\xC2", //
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const launcher::Utf8Char d = decodeUtf8(bytes, 0);
        EXPECT_FALSE(d.valid);
        EXPECT_EQ(d.length, 1u);
        // Read as unsigned, so 0xFF compares as 255 and not as a negative char.
        EXPECT_EQ(d.codePoint, static_cast<unsigned char>(bytes[0]));
    }
}

TEST(Utf8, DecodesAtAPositionAndStopsAtTheEndOfTheView)
{
    const std::string text = "a\xE2\x82\xAC" "b";
    EXPECT_EQ(decodeUtf8(text, 1).codePoint, 0x20ACu);
    EXPECT_EQ(decodeUtf8(text, 1).length, 3u);
    // Byte 2 is a continuation byte, so decoding there fails.
    EXPECT_FALSE(decodeUtf8(text, 2).valid); // from inside the sequence
    // the view ends inside the sequence even though the bytes go on
    EXPECT_FALSE(decodeUtf8(std::string_view(text).substr(0, 3), 1).valid);
}

TEST(Utf8, SequenceLengthOfEveryLeadByte)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Continuation bytes, C0, C1 and F5 to FF stay at 0, because none of them starts a valid
        // sequence.
        std::size_t expected = 0;
        if (b < 0x80) expected = 1;
        else if (b >= 0xC2 && b <= 0xDF) expected = 2;
        else if (b >= 0xE0 && b <= 0xEF) expected = 3;
        else if (b >= 0xF0 && b <= 0xF4) expected = 4;
        EXPECT_EQ(utf8SequenceLength(static_cast<unsigned char>(b)), expected);
        EXPECT_EQ(launcher::isUtf8Continuation(static_cast<unsigned char>(b)), b >= 0x80 && b <= 0xBF);
    }
}

TEST(Utf8, EveryScalarValueRoundTrips)
{
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!isScalarValue(cp)) continue;
        std::string bytes;
        appendUtf8(bytes, cp);
        ASSERT_EQ(bytes.size(), encodedLength(cp)) << std::hex << static_cast<unsigned>(cp);
        const launcher::Utf8Char d = decodeUtf8(bytes, 0);
        ASSERT_TRUE(d.valid) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(d.codePoint, cp);
        ASSERT_EQ(d.length, bytes.size());
    }
}

// Whatever the decoder accepts must be the one shortest encoding of a scalar
// value: a decoder that let over-long forms or surrogates through would
// fail here for some pair of bytes.
TEST(Utf8, EveryAcceptedTwoByteTextIsTheShortestForm)
{
    int accepted = 0;
    // Each code point from U+0080 to U+07FF has exactly one two-byte form. A total of 0x780 = 1920
    // accepted pairs therefore leaves no room for any other pair.
    for (int b0 = 0x80; b0 < 256; ++b0)
        for (int b1 = 0; b1 < 256; ++b1) {
            const std::string bytes{static_cast<char>(b0), static_cast<char>(b1)};
            const launcher::Utf8Char d = decodeUtf8(bytes, 0);
            if (!d.valid) continue;
            ASSERT_EQ(d.length, 2u) << testing::PrintToString(bytes);
            ASSERT_EQ(launcher::testing::utf8Of(d.codePoint), bytes);
            ++accepted;
        }
    EXPECT_EQ(accepted, 0x800 - 0x80); // U+0080 to U+07FF
}

TEST(Utf8, EveryAcceptedLongerTextIsTheShortestForm)
{
    // Lead bytes E0 to F4 with continuation-like bytes, where the tricky
    // second-byte ranges are.
    launcher::testing::Generator gen(7);
    for (int i = 0; i < 200000; ++i) {
        // The lead byte runs from E0 to F4. The other bytes run from 0x70 to 0xCF, so some are
        // ASCII or lead bytes that cut the sequence short.
        std::string bytes(1, static_cast<char>(0xE0 + gen.below(0x15)));
        for (int k = 0; k < 3; ++k) bytes += static_cast<char>(0x70 + gen.below(0x60));
        const launcher::Utf8Char d = decodeUtf8(bytes, 0);
        if (!d.valid) {
            // A rejected text still moves forward by exactly one byte.
            ASSERT_EQ(d.length, 1u);
            continue;
        }
        ASSERT_TRUE(isScalarValue(d.codePoint)) << testing::PrintToString(bytes);
        // An accepted sequence may be shorter than the four bytes, so only its own bytes are
        // compared with the shortest encoding.
        ASSERT_EQ(launcher::testing::utf8Of(d.codePoint), bytes.substr(0, d.length)) << testing::PrintToString(bytes);
    }
}
