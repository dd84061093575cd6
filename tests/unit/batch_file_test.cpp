/*
 * Table-driven checks of three predicates: which paths count as batch files, which texts hold a
 * character cmd.exe acts on, and which argument-zero paths cmd.exe would misread. Every case runs
 * under SCOPED_TRACE, so a failure names its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/agent/batch_file.hpp"

using namespace std::string_literals;
using launcher::hasCommandProcessorCharacter;
using launcher::isBatchFile;
using launcher::isUnsafeBatchArgumentZero;

TEST(IsBatchFile, NamesThatWindowsStartsThroughTheCommandProcessor)
{
    struct Case {
        std::string path;
        bool expected;
    };
    // The extension matches in any case once trailing dots and blanks are dropped. Names of only
    // dots or blanks, a trailing backslash, a blank inside the extension, and a ".bat" directory
    // earlier in the path all give false.
    const std::vector<Case> cases = {
        {"x.bat", true},
        {"x.cmd", true},
        {"X.BAT", true},
        {"x.Cmd", true},
        {R"(C:\Tools\morvu-saml.exe.bat)", true},
        // Windows ignores trailing dots and blanks of a name
        {"x.bat.", true},
        {"x.bat ", true},
        {"x.bat...", true},
        {"x.cmd. . ", true},
        {"X.BAT  ..  ", true},
        {".bat", true},
        {"x.exe", false},
        {R"(C:\Tools\morvu-saml.exe)", false},
        {"x.bat.exe", false},
        {"x.batx", false},
        {"xbat", false},
        {"bat", false},
        {"x.ba t", false},
        {R"(x.cmd\)", false},
        {R"(C:\dir.bat\x)", false},
        {"", false},
        {"....", false},
        {"  ", false},
        {"x.b\xC3\xA0t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isBatchFile(c.path), c.expected);
    }
}

TEST(HasCommandProcessorCharacter, EachCharacterAndACleanAddress)
{
    const std::string base = "--idpUrl=https://idp.example.com/sso";
    // Each of the twelve characters is tried in the middle of an address, alone, and at the start.
    for (const char c : std::string("%!^&|<>()\"\r\n")) {
        SCOPED_TRACE(testing::PrintToString(std::string(1, c)));
        EXPECT_TRUE(hasCommandProcessorCharacter(base + "?a" + c + "b"));
        EXPECT_TRUE(hasCommandProcessorCharacter(std::string(1, c)));
        EXPECT_TRUE(hasCommandProcessorCharacter(std::string(1, c) + base));
    }
    // The last entry uses the s suffix so the embedded zero stays in the string; a plain literal
    // would end at "a".
    const std::vector<std::string> clean = {
        "",
        base,
        base + "?x=1;y=2",
        "--idpUrl=https://idp.example.com/saml2/sso?a=1;b=2 ~`@#$*{}[]':,./+-=_\t",
        "--idpUrl=\xC3\xA9\xEF\xBC\x85", // é and the full-width percent sign U+FF05
        "a\0b"s,
    };
    for (const std::string& text : clean) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(hasCommandProcessorCharacter(text));
    }
}

// cmd.exe reads argument zero too: % and ! are expanded even inside the
// double quotes that a blank or a tab brings, & | < > ^ ( ) act outside them.
TEST(IsUnsafeBatchArgumentZero, CharactersInAndOutsideTheQuotes)
{
    struct Case {
        std::string path;
        bool unsafe;
    };
    // A blank or tab in the path brings quotes, which hide & | < > ^ ( ) but not % and !. So
    // "C:\Program Files\R&D\..." is false, "C:\R&D\..." is true, and "C:\a b!\..." is true.
    const std::vector<Case> cases = {
        {R"(C:\Tools\morvu-saml.exe)", false},
        {R"(C:\Tools (x86)\morvu-saml.exe)", false},
        {R"(C:\Program Files\R&D\morvu-saml.exe)", false},
        {"C:\\caf\xC3\xA9 b\\morvu-saml.exe", false},
        {"C:\\tab\there & (x)\\morvu-saml.exe", false},
        {R"(C:\A B\x^y|z<>\morvu-saml.exe)", false},
        {R"(C:\R&D\morvu-saml.exe)", true},
        {R"(C:\p(1)\morvu-saml.exe)", true},
        {R"(C:\p)\morvu-saml.exe)", true},
        {R"(C:\x^y\morvu-saml.exe)", true},
        {R"(C:\a|b\morvu-saml.exe)", true},
        {R"(C:\a<b\morvu-saml.exe)", true},
        {R"(C:\a>b\morvu-saml.exe)", true},
        {R"(C:\p %OS% q\morvu-saml.exe)", true},
        {R"(C:\p%OS%q\morvu-saml.exe)", true},
        {R"(C:\100%\morvu-saml.exe)", true},
        {R"(C:\a b!\morvu-saml.exe)", true},
        {R"(C:\hey!\morvu-saml.exe)", true},
        // other characters cmd.exe knows are harmless in a path
        {R"(C:\a;b,c=d@e#f$g~h\morvu-saml.exe)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isUnsafeBatchArgumentZero(c.path), c.unsafe);
    }
}
