/*
 * Checks how systemMessage turns an error code into text, using FakeMessageTable as the system's
 * message source. The fake records every call it gets. Codes from 0x20000000 through 0x20000082
 * are answered without any call. Other codes ask for English first and then language 0, both times
 * into one zeroed 300-unit buffer. Line ends at the end of the text are removed and UTF-16 becomes
 * UTF-8. When no text is found, the result is "winapi error #" with the code read as a signed
 * 32-bit number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "core/system/system_message.hpp"

using launcher::systemMessage;

namespace {

// Language id for English; language 0 is the other language asked for.
constexpr std::uint32_t english = 0x409;

// A message table with texts per code and language. It answers as the
// system does: the length in units, or 0 when there is no text or the text
// and its closing zero do not fit.
struct FakeMessageTable {
    // Texts are keyed by (code, language) and stored without their closing zero.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::u16string> texts;

    struct Call {
        std::uint32_t code, language, size;
        const char16_t* buffer;
        // True when every unit of the offered buffer was zero on entry.
        bool bufferWasZero;
    };
    std::vector<Call> calls;

    launcher::FormatMessageFunction function()
    {
        return [this](std::uint32_t code, std::uint32_t language, char16_t* buffer, std::uint32_t size) {
            // The check scans all size units, so leftovers from an earlier call in a reused buffer
            // would show here.
            const bool zero = std::all_of(buffer, buffer + size, [](char16_t u) { return u == 0; });
            calls.push_back({code, language, size, buffer, zero});
            const auto it = texts.find({code, language});
            // A text needs its length plus one unit for the zero. For example, a 300-unit text in
            // a 300-unit buffer returns 0, as if there were no text.
            if (it == texts.end() || it->second.size() + 1 > size) return std::uint32_t{0};
            std::copy(it->second.begin(), it->second.end(), buffer);
            buffer[it->second.size()] = 0;
            // The returned count leaves out the closing zero.
            return static_cast<std::uint32_t>(it->second.size());
        };
    }

    std::vector<std::uint32_t> languagesAsked() const
    {
        std::vector<std::uint32_t> out;
        for (const Call& c : calls) out.push_back(c.language);
        return out;
    }
};

} // namespace

TEST(SystemMessage, PlatformCodesNeverAskTheSystem)
{
    FakeMessageTable table;
    table.texts[{0x20000027, english}] = u"System text that must not be used.\r\n";
    // The table holds a text for this code, yet the result is the text that systemMessage supplies
    // itself.
    EXPECT_EQ(systemMessage(0x20000027, table.function()), "invalid argument");
    EXPECT_EQ(systemMessage(launcher::invalidArgumentCode, table.function()), "invalid argument");
    // the whole range belongs to the platform ...
    (void)systemMessage(0x20000000, table.function());
    (void)systemMessage(0x20000082, table.function());
    EXPECT_TRUE(table.calls.empty());
    // ... and only that range
    (void)systemMessage(0x1FFFFFFF, table.function());
    (void)systemMessage(0x20000083, table.function());
    // Both codes sit just outside the range. The table is empty, so each asks English and then
    // language 0: 2 × 2 = 4 calls.
    EXPECT_EQ(table.calls.size(), 4u); // both languages for each
}

TEST(SystemMessage, EnglishFirstThenTheSystemsChoice)
{
    struct Case {
        const char* what;
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::u16string> texts;
        std::string expected;
        std::vector<std::uint32_t> languages;
    };
    const std::vector<Case> cases = {
        {"English found", {{{2, english}, u"File not found.\r\n"}, {{2, 0}, u"Datei nicht gefunden.\r\n"}},
         "File not found.", {english}},
        {"no English", {{{2, 0}, u"Fichier introuvable.\r\n"}}, "Fichier introuvable.", {english, 0}},
        {"no text", {}, "winapi error #2", {english, 0}},
        {"English too long, the other fits",
         {{{2, english}, std::u16string(300, u'e')}, {{2, 0}, u"kurz"}},
         "kurz", {english, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMessageTable table;
        table.texts = c.texts;
        EXPECT_EQ(systemMessage(2, table.function()), c.expected);
        // Finding English ends the search after one call; otherwise language 0 is asked next.
        EXPECT_EQ(table.languagesAsked(), c.languages);
        for (const auto& call : table.calls) {
            EXPECT_EQ(call.code, 2u);
            // Every call offers the same 300-unit buffer, zeroed before each call.
            EXPECT_EQ(call.size, 300u);
            EXPECT_TRUE(call.bufferWasZero);
            EXPECT_EQ(call.buffer, table.calls.front().buffer); // the same buffer both times
        }
    }
}

TEST(SystemMessage, NoTextGivesTheCodeAsASignedNumber)
{
    struct Case {
        std::uint32_t code;
        std::string expected;
    };
    // The code is shown as signed; for example, 0xC0000005 is 3221225477 − 4294967296 =
    // −1073741819.
    const std::vector<Case> cases = {
        {0xFFFFFFFF, "winapi error #-1"},
        {0x80000000, "winapi error #-2147483648"},
        {0xC0000005, "winapi error #-1073741819"},
        {0x7FFFFFFF, "winapi error #2147483647"},
        {1234, "winapi error #1234"},
        {0, "winapi error #0"},
    };
    for (const Case& c : cases) {
        FakeMessageTable table;
        EXPECT_EQ(systemMessage(c.code, table.function()), c.expected);
    }
}

TEST(SystemMessage, OnlyLineEndsAtTheEndAreRemoved)
{
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {u"Access is denied.\r\n", "Access is denied."},
        {u"a\n\r", "a"},
        {u"a\r\n\r\n\n\r", "a"},
        {u"a\r", "a"},
        {u"a", "a"},
        {u"\r\n", ""},
        {u"a\r\nb\r\n", "a\r\nb"},
        {u"\r\na", "\r\na"},
        {u"a. \r\n", "a. "},
        {u"a\t\r\n", "a\t"},
        // insert markers stay as the system has them
        {u"%1 is not a valid Win32 application.\r\n", "%1 is not a valid Win32 application."},
        {u"Bad EXE format for %1.\r\n", "Bad EXE format for %1."},
        // UTF-16 to UTF-8, a lone surrogate as U+FFFD
        {u"Datei \u00FC\u20AC\r\n", "Datei \xC3\xBC\xE2\x82\xAC"},
        {u"a\xD800" "b\r\n", "a\xEF\xBF\xBD" "b"},
        {u"a\xD83D\xDE00\r\n", "a\xF0\x9F\x98\x80"},
        {u"a\xD800\r\n", "a\xEF\xBF\xBD"},
    };
    // Only line ends at the very end are removed; inner and leading line ends stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        FakeMessageTable table;
        table.texts[{193, english}] = c.text;
        EXPECT_EQ(systemMessage(193, table.function()), c.expected);
    }
}

TEST(SystemMessage, TextsThatDoNotFitInThreeHundredUnits)
{
    FakeMessageTable table;
    table.texts[{5, english}] = std::u16string(299, u'x');
    // 299 units plus the zero is exactly 300, so the text fits.
    EXPECT_EQ(systemMessage(5, table.function()), std::string(299, 'x'));

    table.texts[{6, english}] = std::u16string(300, u'x');
    table.texts[{6, 0}] = std::u16string(400, u'y');
    // 300 units plus the zero needs 301, so English fails. The 400-unit text fails too, which
    // leaves only the code.
    EXPECT_EQ(systemMessage(6, table.function()), "winapi error #6");
}
