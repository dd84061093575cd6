#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/agent/command_line.hpp"
#include "core/text/utf16.hpp"
#include "tests/support/ms_command_line.hpp"
#include "tests/unit/text_helpers.hpp"

using launcher::commandLine;
using launcher::quoteArgument;
using launcher::testing::splitArguments;
using launcher::testing::splitCommandLine;

// Backslashes and quotes are written plainly inside R"(...)".
TEST(QuoteArgument, EdgeCases)
{
    struct Case {
        std::string argument, expected;
    };
    const std::vector<Case> cases = {
        {"", R"("")"},
        {"--idpUrl=", "--idpUrl="}, // an empty address leaves a non-empty argument
        {"--idpUrl=https://idp.example.com/saml2/sso", "--idpUrl=https://idp.example.com/saml2/sso"},
        {R"(C:\Tools\morvu-saml.exe)", R"(C:\Tools\morvu-saml.exe)"},
        {R"(C:\Program Files\Tools\morvu-saml.exe)", R"("C:\Program Files\Tools\morvu-saml.exe")"},
        {"--idpUrl=a b", R"("--idpUrl=a b")"},
        {"--idpUrl=a\tb", "\"--idpUrl=a\tb\""},
        {" ", R"(" ")"},
        {"\t", "\"\t\""},
        // a double quote is escaped; it does not cause quoting
        {R"(--idpUrl=a"b)", R"(--idpUrl=a\"b)"},
        {R"(")", R"(\")"},
        {R"(a "b")", R"("a \"b\"")"},
        // k backslashes before a double quote become 2k+1
        {R"(a\"b)", R"(a\\\"b)"},
        {R"(a\\"b)", R"(a\\\\\"b)"},
        {R"(a b\"c)", R"("a b\\\"c")"},
        // backslashes elsewhere stay single
        {R"(a\\b)", R"(a\\b)"},
        {R"(\)", R"(\)"},
        {R"(a\b c)", R"("a\b c")"},
        // trailing backslashes: doubled before the closing quote only
        {R"(a b\\)", R"("a b\\\\")"},
        {R"(a b\)", R"("a b\\")"},
        {R"(a\\)", R"(a\\)"},
        {R"( \)", R"(" \\")"},
        {R"(a \")", R"("a \\\"")"},
        // other white space and line ends cause no quoting
        {"a\nb", "a\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\x0B\x0C" "b", "a\x0B\x0C" "b"},
        {"a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"a\xE3\x80\x80" "b", "a\xE3\x80\x80" "b"},
        // characters the command processor would act on are plain here
        {"a%PATH%&b|c^", "a%PATH%&b|c^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(quoteArgument(c.argument), c.expected);
    }
}

TEST(CommandLine, ArgumentsJoinedByOneBlank)
{
    EXPECT_EQ(commandLine({}), "");
    EXPECT_EQ(commandLine({""}), R"("")");
    EXPECT_EQ(commandLine({"", ""}), R"("" "")");
    EXPECT_EQ(commandLine({R"(C:\Tools\morvu-saml.exe)", "--idpUrl=https://idp/x"}),
              R"(C:\Tools\morvu-saml.exe --idpUrl=https://idp/x)");
    EXPECT_EQ(commandLine({R"(C:\Program Files\Tools\morvu-saml.exe)", R"(--idpUrl=a "b" c\)"}),
              R"("C:\Program Files\Tools\morvu-saml.exe" "--idpUrl=a \"b\" c\\")");
}

// Microsoft's documented examples, so that the round trips below rest on
// a splitter that reads command lines the way the C runtime does.
TEST(MsCommandLine, MicrosoftsExamples)
{
    struct Case {
        std::string line;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {R"("a b c" d e)", {"a b c", "d", "e"}},
        {R"("ab\"c" "\\" d)", {R"(ab"c)", R"(\)", "d"}},
        {R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {"  a\t\tb  ", {"a", "b"}},
        {R"("")", {""}},
        {R"(a "unterminated b)", {"a", "unterminated b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitArguments(c.line), c.arguments);
    }
    // the program name: quotes anywhere in it, no escapes
    EXPECT_EQ(splitCommandLine(R"("C:\Program Files\x.exe" a)"),
              (std::vector<std::string>{R"(C:\Program Files\x.exe)", "a"}));
    EXPECT_EQ(splitCommandLine(R"(C:\"Program Files"\x.exe a)"),
              (std::vector<std::string>{R"(C:\Program Files\x.exe)", "a"}));
    EXPECT_EQ(splitCommandLine(R"("C:\dir\" a)"), (std::vector<std::string>{R"(C:\dir\)", "a"}));
    EXPECT_EQ(splitCommandLine(R"(C:\x.exe "a b")"), (std::vector<std::string>{R"(C:\x.exe)", "a b"}));
}

// Every text of up to six characters over the characters that matter
// (blank, tab, quote, backslash, a letter) comes back from the C runtime's
// splitting as it was quoted.
TEST(QuoteArgument, RoundTripOfEveryShortArgument)
{
    const std::string alphabet = "a \t\"\\";
    std::vector<std::string> level = {""};
    int checked = 0;
    for (int length = 0; length <= 6; ++length) {
        std::vector<std::string> next;
        for (const std::string& argument : level) {
            const std::vector<std::string> back = splitArguments(quoteArgument(argument));
            ASSERT_EQ(back, std::vector<std::string>{argument}) << testing::PrintToString(argument) << " written as "
                                                                << testing::PrintToString(quoteArgument(argument));
            ++checked;
            for (const char c : alphabet) next.push_back(argument + c);
        }
        level = std::move(next);
    }
    EXPECT_EQ(checked, 19531); // 5^0 + … + 5^6
}

TEST(CommandLine, RoundTripOfGeneratedArgumentLists)
{
    const std::vector<std::string_view> pieces = {"a", "b", " ", "\t", "\"", "\\", "\\\\", "\n", "\r\n",
                                                  "\xC3\xA9", "=", "--idpUrl=", "%", "\xC2\xA0"};
    launcher::testing::Generator gen(1234);
    for (int i = 0; i < 5000; ++i) {
        std::vector<std::string> arguments;
        for (std::size_t n = 1 + gen.below(4); n > 0; --n) arguments.push_back(gen.pieces(pieces, 12));
        const std::string line = commandLine(arguments);
        ASSERT_EQ(splitArguments(line), arguments) << testing::PrintToString(line);
    }
}

// The units are counted without writing the line, and must be exactly
// those of the line written and converted.
TEST(CommandLine, UnitsCountedAreTheUnitsOfTheLine)
{
    const std::vector<std::string_view> pieces = {"a", " ", "\t", "\"", "\\", "\\\\", "\n", "\xC3\xA9",
                                                  "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82",
                                                  "\xED\xA0\x80", "\xF0\x9F"};
    launcher::testing::Generator gen(4321);
    for (int i = 0; i < 5000; ++i) {
        std::vector<std::string> arguments;
        for (std::size_t n = gen.below(4); n > 0; --n) arguments.push_back(gen.pieces(pieces, 10));
        ASSERT_EQ(launcher::commandLineUnits(arguments), launcher::utf8ToUtf16(commandLine(arguments)).size())
            << testing::PrintToString(arguments);
    }
    EXPECT_EQ(launcher::commandLineUnits({}), 0u);
    EXPECT_EQ(launcher::commandLineUnits({""}), 2u);
    EXPECT_EQ(launcher::commandLineUnits({"", ""}), 5u);
}

TEST(CommandLine, ProgramPathWithBlanksComesBackAsArgumentZero)
{
    const std::vector<std::string> programs = {
        R"(C:\Program Files\Tools\morvu-saml.exe)",
        R"(C:\Tools\morvu-saml.exe)",
        R"(\\server\share\a b\morvu-saml.exe)",
        "C:\\\xC3\x9Cn\xC3\xAF code\\morvu-saml.exe",
        "C:\\tab\there\\morvu-saml.exe",
    };
    const std::vector<std::string> options = {
        "--idpUrl=https://idp.example.com/saml2/sso",
        "--idpUrl=",
        R"(--idpUrl=a "b" c\\)",
        "--idpUrl=line\r\nbreak",
    };
    for (const std::string& program : programs)
        for (const std::string& option : options) {
            const std::string line = commandLine({program, option});
            EXPECT_EQ(splitCommandLine(line), (std::vector<std::string>{program, option})) << line;
        }
}
