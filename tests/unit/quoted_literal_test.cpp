#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/quoted_literal.hpp"
#include "tests/unit/text_helpers.hpp"

using namespace std::string_literals;
using launcher::quotedLiteral;
using launcher::testing::utf8Of;

// Expected texts are written as raw strings: every backslash in them is one
// byte of the message.
TEST(QuotedLiteral, EscapesAndKeptCharacters)
{
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {R"(C:\Tools\morvu-saml.exe)", R"("C:\\Tools\\morvu-saml.exe")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(C:\a "b"\c)", R"("C:\\a \"b\"\\c")"},
        {" ", R"(" ")"},
        // the short escapes
        {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
        // other controls below U+0020, in two lower-case hex digits
        {"\x1b", R"("\x1b")"},
        {"\x00"s, R"("\x00")"},
        {"a\x00"
         "b"s,
         R"("a\x00b")"},
        {"\x01\x1a\x1f", R"("\x01\x1a\x1f")"},
        // not printable, below U+10000: four digits
        {"\x7f", R"("\u007f")"},
        {utf8Of(0x80), R"("\u0080")"},
        {utf8Of(0x85), R"("\u0085")"},
        {utf8Of(0x9F), R"("\u009f")"},
        {utf8Of(0xA0), R"("\u00a0")"},
        {utf8Of(0xAD), R"("\u00ad")"},
        {utf8Of(0x1680), R"("\u1680")"},
        {utf8Of(0x2000), R"("\u2000")"},
        {utf8Of(0x200B), R"("\u200b")"},
        {utf8Of(0x2028), R"("\u2028")"},
        {utf8Of(0x2029), R"("\u2029")"},
        {utf8Of(0x3000), R"("\u3000")"},
        {utf8Of(0xFEFF), R"("\ufeff")"},
        {utf8Of(0xE000), R"("\ue000")"},
        {utf8Of(0xFFFF), R"("\uffff")"},
        // unassigned in Unicode 10.0 (U+32FF came in 12.1)
        {utf8Of(0x0378), R"("\u0378")"},
        {utf8Of(0x32FF), R"("\u32ff")"},
        {utf8Of(0x9FEB), R"("\u9feb")"},
        // above U+FFFF: eight digits (U+1F97A came in 11.0)
        {utf8Of(0xF0000), R"("\U000f0000")"},
        {utf8Of(0x10FFFD), R"("\U0010fffd")"},
        {utf8Of(0xE0001), R"("\U000e0001")"},
        {utf8Of(0x1F97A), R"("\U0001f97a")"},
        // printable characters of every script stay, so does U+FFFD
        {"\xC3\xA9\xCE\xA9\xD0\xB6\xE4\xB8\xAD\xD7\x90", "\"\xC3\xA9\xCE\xA9\xD0\xB6\xE4\xB8\xAD\xD7\x90\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {utf8Of(0x20BF) + utf8Of(0x9FEA) + utf8Of(0x11A00),
         "\"" + utf8Of(0x20BF) + utf8Of(0x9FEA) + utf8Of(0x11A00) + "\""},
        {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"e\xCC\x81", "\"e\xCC\x81\""}, // a combining mark
        {"~`!@#$%^&*()_+-={}[]|:;'<>?,./", "\"~`!@#$%^&*()_+-={}[]|:;'<>?,./\""},
        // bytes that begin no valid sequence: each one in two hex digits
        {"\xff", R"("\xff")"},
        {"\xc0", R"("\xc0")"},
        {"\xC0\xAF", R"("\xc0\xaf")"},
        {"\xED\xA0\x80", R"("\xed\xa0\x80")"},
        {"\xE2\x82", R"("\xe2\x82")"},
        {"\xE2\x82"
         "a",
         R"("\xe2\x82a")"},
        {"\x80", R"("\x80")"},
        {"\xAB\xCD\xEF", R"("\xab\xcd\xef")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(quotedLiteral(c.text), c.expected);
    }
}

TEST(QuotedLiteral, AgentPathsInMessages)
{
    // a directory with a letter outside ASCII and one with a no-break space
    EXPECT_EQ(quotedLiteral("C:\\\xC3\x9C" "ber\\morvu-saml.exe"), "\"C:\\\\\xC3\x9C" "ber\\\\morvu-saml.exe\"");
    EXPECT_EQ(quotedLiteral("C:\\a\xC2\xA0" "b\\morvu-saml.exe"), R"("C:\\a\u00a0b\\morvu-saml.exe")");
    // a long path is never shortened
    const std::string longPath = "C:\\" + std::string(300, 'd') + "\\morvu-saml.exe";
    EXPECT_EQ(quotedLiteral(longPath), "\"C:\\\\" + std::string(300, 'd') + "\\\\morvu-saml.exe\"");
}
