/*
 * Tests that nextConsoleGroup cuts UTF-8 bytes into UTF-16 groups of at most a given number of
 * characters, where a surrogate pair counts as one character and each invalid byte becomes U+FFFD.
 * The helper consoleGroups calls it again and again, letting it advance the byte position, and
 * collects each group in order. The tests cover fixed cases, the default limit of 16000, and
 * random texts whose joined groups must equal utf8ToUtf16 of the whole text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/console_text.hpp"
#include "core/text/utf16.hpp"
#include "tests/unit/text_helpers.hpp"

using Groups = std::vector<std::u16string>;

namespace {

// Every group of the bytes, one after another, as a console is handed them.
Groups consoleGroups(const std::string& bytes, std::size_t maxCharacters = launcher::consoleGroupCharacters)
{
    Groups groups;
    // The buffer holds twice the limit in units because every character may need a surrogate pair;
    // with a limit of 2, two emoji take 4 units.
    std::vector<char16_t> room(2 * maxCharacters);
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        // nextConsoleGroup moves pos past the bytes it used and returns how many units it wrote
        // into room.
        const std::size_t n = launcher::nextConsoleGroup(bytes, pos, room.data(), maxCharacters);
        // A call that leaves pos where it was would loop forever, so the test records a failure
        // and stops.
        if (pos == at) {
            ADD_FAILURE() << "a group that takes no bytes";
            break;
        }
        // The n units are copied out because room is overwritten by the next call.
        groups.emplace_back(room.data(), n);
    }
    return groups;
}

} // namespace

TEST(ConsoleGroups, CharactersAndBadBytes)
{
    // Each case gives the input bytes, the limit in characters, and the expected groups in order.
    struct Case {
        std::string bytes;
        std::size_t maxCharacters;
        Groups expected;
    };
    const std::vector<Case> cases = {
        {"", 16000, {}},
        {"2019/03/07 09:05:03 exit status 2\n", 16000, {u"2019/03/07 09:05:03 exit status 2\n"}},
        // each byte that begins no valid sequence is one U+FFFD
        {"a\xFF" "b", 16000, {u"a\uFFFDb"}},
        {"\xE2\x82", 16000, {u"\uFFFD\uFFFD"}},
        {"\xC0\xAF", 16000, {u"\uFFFD\uFFFD"}},
        {"\xED\xA0\x80", 16000, {u"\uFFFD\uFFFD\uFFFD"}},
        {"\xF0\x9F\x98", 16000, {u"\uFFFD\uFFFD\uFFFD"}},
        // a character above U+FFFF is a pair, and one character
        {"\xF0\x9F\x98\x80", 16000, {{0xD83D, 0xDE00}}},
        {"a\xF0\x9F\x98\x80" "b", 1, {u"a", {0xD83D, 0xDE00}, u"b"}},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 2, {{0xD83D, 0xDE00, 0xD83D, 0xDE00}}},
        // groups of at most N characters
        {"abcde", 2, {u"ab", u"cd", u"e"}},
        {"abcd", 2, {u"ab", u"cd"}},
        {"a\xFF\xFF" "b", 2, {u"a\uFFFD", u"\uFFFDb"}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, {u"\u00E9\u00E9", u"\u00E9"}},
    };
    for (const Case& c : cases) {
        // Printing the bytes marks which case failed, since the cases have no names.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(consoleGroups(c.bytes, c.maxCharacters), c.expected);
    }
}

TEST(ConsoleGroups, SixteenThousandCharactersAGroupByDefault)
{
    EXPECT_EQ(consoleGroups(std::string(16000, 'x')), Groups{std::u16string(16000, u'x')});
    // With 16001 bytes the first group fills to 16000 and the last 'x' makes a second group.
    EXPECT_EQ(consoleGroups(std::string(16001, 'x')), (Groups{std::u16string(16000, u'x'), u"x"}));
    EXPECT_EQ(consoleGroups(std::string(32000, 'x')),
              (Groups{std::u16string(16000, u'x'), std::u16string(16000, u'x')}));
    // characters, not units: 16000 pairs still make one group
    std::string grins;
    std::u16string pairs;
    for (int i = 0; i < 16000; ++i) {
        grins += "\xF0\x9F\x98\x80";
        pairs += u"\xD83D\xDE00";
    }
    EXPECT_EQ(consoleGroups(grins), Groups{pairs});
}

TEST(ConsoleGroups, TogetherTheyAreTheWholeText)
{
    const std::vector<std::string_view> pieces = {"a",    "\n",       "\xC3\xA9", "\xF0\x9F\x98\x80",
                                                  "\xFF", "\xE2\x82", "\x80"};
    // The fixed seed gives the same random texts on every run.
    launcher::testing::Generator gen(77);
    for (int i = 0; i < 3000; ++i) {
        // The pieces mix valid sequences with a stray byte, a cut-off sequence and a lone
        // continuation byte, so cuts can fall next to bad input.
        const std::string bytes = gen.pieces(pieces, 20);
        const std::size_t n = 1 + gen.below(5);
        const Groups groups = consoleGroups(bytes, n);
        std::u16string joined;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            // count characters: a pair is one
            std::size_t characters = 0;
            for (std::size_t k = 0; k < groups[g].size(); ++k, ++characters)
                if (launcher::isHighSurrogate(groups[g][k])) ++k;
            ASSERT_GE(characters, 1u);
            ASSERT_LE(characters, n);
            // Only the last group may hold fewer characters than the limit.
            if (g + 1 < groups.size()) {
                ASSERT_EQ(characters, n);
            }
            joined += groups[g];
        }
        // Joined groups must match the whole-text conversion, so splitting neither drops, adds nor
        // changes any unit.
        ASSERT_EQ(joined, launcher::utf8ToUtf16(bytes)) << testing::PrintToString(bytes);
    }
}
