/*
 * Tests three environment functions. environmentEntries splits a UTF-16 block of zero-terminated
 * entries into UTF-8 strings. deduplicateEnvironment keeps each name once, comparing names without
 * regard to case. environmentBlock builds a block back from entries. A final random test checks
 * that building a block and splitting it again returns the same entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/agent/environment.hpp"
#include "tests/unit/text_helpers.hpp"

using namespace std::string_literals;
using launcher::deduplicateEnvironment;
using launcher::environmentBlock;
using launcher::environmentEntries;
using List = std::vector<std::string>;

TEST(EnvironmentEntries, FromTheSystemsBlock)
{
    struct Case {
        const char* name;
        std::u16string block;
        List expected;
    };
    // The s suffix keeps embedded zero units inside the u16string; without it the literal would
    // end at the first zero.
    const std::vector<Case> cases = {
        {"two entries", u"A=1\0B=2\0\0"s, {"A=1", "B=2"}},
        {"empty block", u"\0\0"s, {}},
        {"one zero unit", u"\0"s, {}},
        {"nothing at all", u""s, {}},
        {"drive entries are kept", u"=C:=C:\\x\0A=1\0=D:=D:\\\0\0"s, {"=C:=C:\\x", "A=1", "=D:=D:\\"}},
        {"the first empty piece ends it", u"A=1\0\0B=2\0\0"s, {"A=1"}},
        {"no closing zero units", u"A=1\0B=2"s, {"A=1", "B=2"}},
        {"entry without =", u"NOEQUALS\0\0"s, {"NOEQUALS"}},
        {"non-ASCII", u"\u00C4=\u20AC\0\0"s, {"\xC3\x84=\xE2\x82\xAC"}},
        {"pair", u"E=\xD83D\xDE00\0\0"s, {"E=\xF0\x9F\x98\x80"}},
        {"lone surrogate", u"E=a\xD800" "b\0\0"s, {"E=a\xEF\xBF\xBD" "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading stops at the first empty entry or at the end of the units, whichever comes
        // first, and a lone surrogate becomes the UTF-8 bytes of U+FFFD.
        EXPECT_EQ(environmentEntries(c.block), c.expected);
    }
}

TEST(DeduplicateEnvironment, EachNameOnceInTheFirstPlaceWithTheLastText)
{
    struct Case {
        const char* name;
        List entries, expected;
    };
    // Names compare without regard to case, also outside ASCII (Ä/ä, Σ/σ, İ/i, Kelvin sign/k); the
    // kept entry stands where its name first appeared but has the text of the last one; entries
    // without = never merge, and every entry starting with = has the empty name.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"no duplicates", {"B=1", "A=2"}, {"B=1", "A=2"}},
        {"Path then PATH", {"Path=a", "PATH=b"}, {"PATH=b"}},
        {"place of the first", {"Path=a", "X=1", "PATH=b"}, {"PATH=b", "X=1"}},
        {"three times", {"A=1", "B=2", "a=3", "A=4"}, {"A=4", "B=2"}},
        {"value with =", {"A=b=c", "a=d"}, {"a=d"}},
        {"empty value", {"A=1", "a="}, {"a="}},
        {"= entries count as one name",
         {"=C:=C:\\a", "A=1", "=D:=D:\\b", "=E:=E:\\c"},
         {"=E:=E:\\c", "A=1"}},
        {"=x and =C: share the empty name", {"=x", "=C:=C:\\"}, {"=C:=C:\\"}},
        {"entries without = are all kept", {"NOEQUALS", "A=1", "NOEQUALS"}, {"NOEQUALS", "A=1", "NOEQUALS"}},
        {"no = never clashes with a name", {"A", "A=1", "a=2"}, {"A", "a=2"}},
        {"non-ASCII names", {"\xC3\x84RGER=1", "\xC3\xA4rger=2"}, {"\xC3\xA4rger=2"}},
        {"Greek", {"\xCE\xA3\xCE\x91=1", "\xCF\x83\xCE\xB1=2"}, {"\xCF\x83\xCE\xB1=2"}},
        {"dotted capital I", {"\xC4\xB0=1", "i=2"}, {"i=2"}},
        {"Kelvin sign", {"\xE2\x84\xAA=1", "k=2"}, {"k=2"}},
        {"only the name is compared", {"A=X", "B=x"}, {"A=X", "B=x"}},
        {"values keep their case", {"a=1", "A=VALUE"}, {"A=VALUE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so the order of the entries is checked as well as their
        // text.
        EXPECT_EQ(deduplicateEnvironment(c.entries), c.expected);
    }
}

TEST(EnvironmentBlock, EntriesEachWithAZeroAndOneMore)
{
    struct Case {
        const char* name;
        List entries;
        std::u16string expected;
    };
    // An empty list still yields two zero units; otherwise each entry ends in a zero unit and one
    // more closes the block.
    const std::vector<Case> cases = {
        {"empty: two zero units", {}, u"\0\0"s},
        {"one entry", {"A=1"}, u"A=1\0\0"s},
        {"two entries", {"A=1", "=C:=C:\\"}, u"A=1\0=C:=C:\\\0\0"s},
        {"UTF-16", {"E=\xC3\xA9\xF0\x9F\x98\x80"}, u"E=\u00E9\xD83D\xDE00\0\0"s},
        // no refusal here: a bad byte becomes U+FFFD, a zero byte a zero unit
        {"bad byte", {"E=\xFF"}, u"E=\uFFFD\0\0"s},
        {"zero byte", {"E=a\0b"s}, u"E=a\0b\0\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(environmentBlock(c.entries), c.expected);
    }
}

TEST(EnvironmentBlock, RoundTripThroughTheEntries)
{
    const std::vector<std::string_view> pieces = {"A", "b", "=", "\xC3\xA9", "\xF0\x9F\x98\x80", ";", "\\", ":"};
    launcher::testing::Generator gen(31);
    for (int i = 0; i < 2000; ++i) {
        List entries;
        // Each entry starts with "x" so it is never empty; an empty entry would end the block
        // early and lose the entries after it.
        for (std::size_t n = gen.below(6); n > 0; --n) entries.push_back("x" + gen.pieces(pieces, 6));
        ASSERT_EQ(environmentEntries(environmentBlock(entries)), entries);
    }
}
