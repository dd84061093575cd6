#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/unicode.hpp"
#include "tests/unit/text_helpers.hpp"

using launcher::isPrintable;
using launcher::lowerCase;
using launcher::simpleLowerCase;
using launcher::testing::utf8Of;

namespace {

struct Printable {
    char32_t codePoint;
    const char* category;
    bool expected;
};

} // namespace

// One or more code points of each general category, as Unicode 10.0 has
// them, with the edges of what 10.0 added and did not yet have.
TEST(IsPrintable, SpotChecksByCategory)
{
    const std::vector<Printable> cases = {
        {U'A', "Lu", true},         {U'a', "Ll", true},         {0x01C5, "Lt", true},      {0x02B0, "Lm", true},
        {0x05D0, "Lo", true},       {0x4E2D, "Lo", true},       {0x0301, "Mn", true},      {0x0903, "Mc", true},
        {0x20DD, "Me", true},       {U'0', "Nd", true},         {0x2160, "Nl", true},      {0x00B2, "No", true},
        {U'_', "Pc", true},         {U'-', "Pd", true},         {U'(', "Ps", true},        {U')', "Pe", true},
        {0x00AB, "Pi", true},       {0x00BB, "Pf", true},       {U'!', "Po", true},        {U'+', "Sm", true},
        {U'$', "Sc", true},         {U'^', "Sk", true},         {0x00A9, "So", true},      {0x1F600, "So", true},
        {0xFFFD, "So", true},       {U'~', "Sm", true},
        // new in 10.0
        {0x20BF, "Sc 10.0", true},  {0x0860, "Lo 10.0", true},  {0x9FEA, "Lo 10.0", true}, {0x11A00, "Lo 10.0", true},
        // space separators: only the blank
        {0x0020, "Zs", true},       {0x00A0, "Zs", false},      {0x1680, "Zs", false},     {0x2000, "Zs", false},
        {0x202F, "Zs", false},      {0x3000, "Zs", false},
        {0x2028, "Zl", false},      {0x2029, "Zp", false},
        {0x0000, "Cc", false},      {0x0009, "Cc", false},      {0x001F, "Cc", false},     {0x007F, "Cc", false},
        {0x0080, "Cc", false},      {0x0085, "Cc", false},      {0x009F, "Cc", false},
        {0x00AD, "Cf", false},      {0x180E, "Cf", false},      {0x200B, "Cf", false},     {0xFEFF, "Cf", false},
        {0xE0001, "Cf", false},
        {0xD800, "Cs", false},      {0xDFFF, "Cs", false},
        {0xE000, "Co", false},      {0xF8FF, "Co", false},      {0xF0000, "Co", false},    {0x10FFFD, "Co", false},
        {0x0378, "Cn", false},      {0x03A2, "Cn", false},      {0xFFFF, "Cn", false},     {0x10FFFF, "Cn", false},
        // assigned only after 10.0
        {0x9FEB, "Cn until 11.0", false}, {0x1F97A, "Cn until 11.0", false}, {0x1C90, "Cn until 11.0", false},
        {0x32FF, "Cn until 12.1", false},
        // not a code point
        {0x110000, "-", false},     {0xFFFFFFFF, "-", false},
    };
    for (const Printable& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.codePoint) << " " << c.category);
        EXPECT_EQ(isPrintable(c.codePoint), c.expected);
    }
}

TEST(SimpleLowerCase, Mappings)
{
    struct Case {
        char32_t from, to;
    };
    const std::vector<Case> cases = {
        // ASCII and its neighbours
        {U'A', U'a'},      {U'Z', U'z'},     {U'@', U'@'},      {U'[', U'['},      {U'a', U'a'},     {U'z', U'z'},
        // Latin-1
        {0x00C0, 0x00E0},  {0x00DE, 0x00FE}, {0x00D7, 0x00D7},  {0x00DF, 0x00DF},  {0x00E0, 0x00E0},
        // Latin Extended, pairs and odd ones out
        {0x0100, 0x0101},  {0x0101, 0x0101}, {0x0130, 0x0069},  {0x0131, 0x0131},  {0x0178, 0x00FF},
        {0x023A, 0x2C65},  {0x1E9E, 0x00DF}, {0x01C4, 0x01C6},  {0x01C5, 0x01C6},  {0xA7AE, 0x026A},
        // Greek
        {0x0391, 0x03B1},  {0x03A3, 0x03C3}, {0x03A2, 0x03A2},  {0x0386, 0x03AC},  {0x03C3, 0x03C3},
        {0x1F88, 0x1F80},
        // Cyrillic
        {0x0400, 0x0450},  {0x0410, 0x0430}, {0x042F, 0x044F},  {0x0430, 0x0430},
        // letter-like symbols
        {0x2126, 0x03C9},  {0x212A, U'k'},   {0x212B, 0x00E5},  {0x2160, 0x2170},
        // other scripts, inside and above the basic plane
        {0x13A0, 0xAB70},  {0x10400, 0x10428}, {0x10427, 0x1044F}, {0x10428, 0x10428}, {0x10C80, 0x10CC0},
        {0x1E900, 0x1E922},
        // Georgian Mtavruli got its lower-case mapping only after 10.0
        {0x1C90, 0x1C90},
        // no mapping at all
        {0x4E2D, 0x4E2D},  {0x1F600, 0x1F600}, {0x10FFFF, 0x10FFFF}, {0x110000, 0x110000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.from));
        EXPECT_EQ(static_cast<unsigned>(simpleLowerCase(c.from)), static_cast<unsigned>(c.to));
    }
}

TEST(LowerCase, AsciiTextsAndOthers)
{
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"PATH", "path"},
        {"Path_1.EXE;@[`{", "path_1.exe;@[`{"},
        // a text with anything outside ASCII goes character by character
        {"\xC3\x84RGER", "\xC3\xA4rger"},
        {"\xC4\xB0STANBUL", "istanbul"},                     // U+0130 shrinks to one byte
        {"\xC8\xBA", "\xE2\xB1\xA5"},                        // U+023A grows to three
        {"\xE2\x84\xA6", "\xCF\x89"},                        // Ohm sign to omega
        {"ABC\xE2\x84\xAA", "abck"},                         // Kelvin sign
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},            // ΣΑ
        {"\xD0\x96" "A", "\xD0\xB6" "a"},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},            // Deseret
        // bytes that are not UTF-8 stay as they are
        {"A\xFF" "B", "a\xFF" "b"},
        {"A\xC3", "a\xC3"},
        {"\xC0\x81" "Z", "\xC0\x81z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(lowerCase(c.text), c.expected);
    }
}

// A text of ASCII letters gives the same whether it is lowered alone (A-Z
// only) or beside a character outside ASCII (the simple mapping for all).
TEST(LowerCase, AsciiLettersAgreeOnBothPaths)
{
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    const std::string marker = utf8Of(0x00E9);
    EXPECT_EQ(lowerCase(ascii + marker), lowerCase(ascii) + marker);
    std::string expected = ascii;
    for (char& c : expected)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    EXPECT_EQ(lowerCase(ascii), expected);
}
