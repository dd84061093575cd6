// The system message of a code: the platform's own codes answered without
// the system, else FormatMessageW in English, then in the system's choice
// of language, else "winapi error #" and the code.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
struct FormatCall {
    DWORD flags;
    bool noSource;
    DWORD id;
    DWORD language;
    // Compared across calls: the fallback call must reuse the first call's buffer.
    const wchar_t* buffer;
    DWORD size;
    bool noArguments;
    // Whether every unit of the buffer was zero on entry; the English-text test expects it
    // zero-filled before the call.
    bool bufferWasZero;
};

// The message table's texts for the code asked, by language; a text that
// does not fit the buffer with its closing zero is refused like a missing
// one, as the system does.
struct MessageTable {
    // Given to calls that ask for language 0x409; language 0 and any other language get neutral.
    std::optional<std::u16string> english;
    std::optional<std::u16string> neutral;
    std::vector<FormatCall> formatCalls;
} table;

// Stands in for FormatMessageW: records the call, then answers from the table or fails with the
// code the system would set.
DWORD WINAPI formatMessageW(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPWSTR buffer, DWORD size,
                            va_list* arguments)
{
    bool zero = true;
    for (DWORD i = 0; i < size; ++i)
        if (buffer[i] != 0) zero = false;
    table.formatCalls.push_back({flags, source == nullptr, id, language, buffer, size, arguments == nullptr, zero});
    const std::optional<std::u16string>& text = language == 0x409 ? table.english : table.neutral;
    if (!text) {
        ::SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // Example: with 300 units offered, a 299-unit text plus its zero fits, while a 300-unit text
    // is refused.
    if (text->size() + 1 > size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text->begin(), text->end(), buffer);
    buffer[text->size()] = 0;
    // The count returned excludes the closing zero.
    return static_cast<DWORD>(text->size());
}

class WindowsLayerSystemMessage : public ::testing::Test {
protected:
    WindowsLayerSystemMessage()
    {
        // Clears the texts and the call record left by an earlier test.
        table = MessageTable();
        calls().FormatMessageW = formatMessageW;
    }
    StandIns standIns;
};

TEST_F(WindowsLayerSystemMessage, EnglishTextWithoutItsLineEnd)
{
    table.english = u"Access is denied.\r\n";
    table.neutral = u"Zugriff verweigert\r\n";
    EXPECT_EQ(systemMessage(5), "Access is denied.");
    ASSERT_EQ(table.formatCalls.size(), 1u);
    const FormatCall& call = table.formatCalls[0];
    // The flags, buffer size and the absent source and arguments are all pinned to exact values.
    EXPECT_EQ(call.flags, 0x3200u);
    EXPECT_TRUE(call.noSource);
    EXPECT_EQ(call.id, 5u);
    EXPECT_EQ(call.language, 0x409u);
    EXPECT_EQ(call.size, 300u);
    EXPECT_TRUE(call.noArguments);
    EXPECT_TRUE(call.bufferWasZero);
}

// With no English text, a second call with language 0 lets the system choose.
TEST_F(WindowsLayerSystemMessage, WithoutEnglishTheSystemChoosesTheLanguage)
{
    table.neutral = u"Zugriff verweigert\r\n";
    EXPECT_EQ(systemMessage(5), "Zugriff verweigert");
    ASSERT_EQ(table.formatCalls.size(), 2u);
    const FormatCall& second = table.formatCalls[1];
    EXPECT_EQ(second.flags, 0x3200u);
    EXPECT_EQ(second.id, 5u);
    EXPECT_EQ(second.language, 0u);
    // The same pointer and the same size show that the fallback reuses the first call's buffer.
    EXPECT_EQ(second.buffer, table.formatCalls[0].buffer);
    EXPECT_EQ(second.size, 300u);
    EXPECT_TRUE(second.noArguments);
}

struct NoTextCase {
    std::uint32_t code;
    const char* message;
};
// Prints the code in hex in gtest output.
void PrintTo(const NoTextCase& c, std::ostream* os) { *os << hex(c.code); }

class WindowsLayerSystemMessageNoText : public WindowsLayerSystemMessage,
                                        public ::testing::WithParamInterface<NoTextCase> {};

// With no text in either language, both calls are made and the code is printed as a signed 32-bit
// number: 0x80070005 gives -2147024891 and 0xFFFFFFFF gives -1.
TEST_P(WindowsLayerSystemMessageNoText, IsTheCodeAsASignedNumber)
{
    EXPECT_EQ(systemMessage(GetParam().code), GetParam().message);
    EXPECT_EQ(table.formatCalls.size(), 2u);
}

// 0x1FFFFFFF and 0x20000083 sit just outside the platform codes tested below, so they still reach
// the system.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerSystemMessageNoText,
                         ::testing::Values(NoTextCase{5, "winapi error #5"}, NoTextCase{0, "winapi error #0"},
                                           NoTextCase{0x7FFFFFFF, "winapi error #2147483647"},
                                           NoTextCase{0x80070005, "winapi error #-2147024891"},
                                           NoTextCase{0xFFFFFFFF, "winapi error #-1"},
                                           NoTextCase{0x1FFFFFFF, "winapi error #536870911"},
                                           NoTextCase{0x20000083, "winapi error #536871043"}));

// 0x20000027 is answered as "invalid argument" even though the table would give an English text.
TEST_F(WindowsLayerSystemMessage, InvalidArgumentCodeIsAnsweredWithoutTheSystem)
{
    table.english = u"something else\r\n";
    EXPECT_EQ(systemMessage(0x20000027), "invalid argument");
    EXPECT_TRUE(table.formatCalls.empty());
}

class WindowsLayerSystemMessagePlatformCode : public WindowsLayerSystemMessage,
                                              public ::testing::WithParamInterface<std::uint32_t> {};

// Other codes from 0x20000000 through 0x20000082 are also answered without FormatMessageW; the
// test checks only that the answer is not the table's text.
TEST_P(WindowsLayerSystemMessagePlatformCode, IsNeverAskedOfTheSystem)
{
    table.english = u"from the system\r\n";
    EXPECT_NE(systemMessage(GetParam()), "from the system");
    EXPECT_TRUE(table.formatCalls.empty());
}

// Covers the start of the range, 0x20000082 at its top, and both neighbours of 0x20000027.
INSTANTIATE_TEST_SUITE_P(Range, WindowsLayerSystemMessagePlatformCode,
                         ::testing::Values(0x20000000u, 0x20000001u, 0x20000026u, 0x20000028u, 0x20000082u));

struct LengthCase {
    std::size_t englishUnits;
    std::size_t neutralUnits;
    std::string message;
};
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.englishUnits << " units in English, " << c.neutralUnits << " otherwise";
}

class WindowsLayerSystemMessageLength : public WindowsLayerSystemMessage,
                                        public ::testing::WithParamInterface<LengthCase> {};

// Text needs its closing zero in a 300-unit buffer: 299 units fit, and an English text of 300
// falls through to the neutral one.
TEST_P(WindowsLayerSystemMessageLength, TextMustFitIn299Units)
{
    table.english = std::u16string(GetParam().englishUnits, u'e');
    table.neutral = std::u16string(GetParam().neutralUnits, u'n');
    EXPECT_EQ(systemMessage(1234), GetParam().message);
}

// In the last two cases both texts are too long, so the numeric form appears.
INSTANTIATE_TEST_SUITE_P(Boundary, WindowsLayerSystemMessageLength,
                         ::testing::Values(LengthCase{299, 10, std::string(299, 'e')},
                                           LengthCase{300, 299, std::string(299, 'n')},
                                           LengthCase{300, 300, "winapi error #1234"},
                                           LengthCase{1000, 300, "winapi error #1234"}));

struct TextCase {
    const char* name;
    std::u16string text;
    std::string message;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerSystemMessageText : public WindowsLayerSystemMessage,
                                      public ::testing::WithParamInterface<TextCase> {};

// Only CR and LF at the very end are removed, in any mix and number; line breaks inside, blanks
// and %1 markers stay.
TEST_P(WindowsLayerSystemMessageText, LosesOnlyTheLineEndsAtItsClose)
{
    table.english = GetParam().text;
    EXPECT_EQ(systemMessage(193), GetParam().message);
}

// Units go to UTF-8, with a lone surrogate turned into the three-byte replacement sequence.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsLayerSystemMessageText,
    ::testing::Values(TextCase{"CrLf", u"Broken pipe.\r\n", "Broken pipe."},
                      TextCase{"AnyOrderAndNumber", u"Text.\r\n\n\r\r\n", "Text."},
                      TextCase{"LineBreakInsideStays", u"One.\r\nTwo.\r\n", "One.\r\nTwo."},
                      TextCase{"InsertMarkerStays", u"%1 is not a valid Win32 application.\r\n",
                               "%1 is not a valid Win32 application."},
                      TextCase{"TrailingBlankStays", u"Text. \r\n", "Text. "},
                      TextCase{"NoLineEnd", u"Text.", "Text."},
                      TextCase{"OnlyLineEnds", u"\r\n", ""},
                      TextCase{"NonAscii", u"Acc\u00e8s refus\u00e9.\r\n", "Acc\xC3\xA8s refus\xC3\xA9."},
                      TextCase{"LoneSurrogate", u"a\xD800 b\r\n", "a\xEF\xBF\xBD b"}),
    caseName);

// With the real table of system calls: the system's own texts.
class WindowsLayerSystemMessageReal : public ::testing::TestWithParam<std::uint32_t> {};

// No fixture here, so systemMessage and systemText both reach the real FormatMessageW and must
// agree.
TEST_P(WindowsLayerSystemMessageReal, IsTheSystemsTextWithoutItsLineEnd)
{
    EXPECT_EQ(systemMessage(GetParam()), systemText(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerSystemMessageReal,
                         ::testing::Values(2u, 5u, 6u, 109u, 123u, 193u, 206u));

} // namespace
} // namespace launcher::win::testing
