// The helpers that type long text at the console (no Wine involved).
#include <gtest/gtest.h>

#include <string>

#include "tests/console/typed_text.hpp"

namespace launcher::console {
namespace {

const std::string face = "\xF0\x9F\x98\x80"; // U+1F600

TEST(TypedText, PiecesEndOnWholeCharactersAndJoinToTheText)
{
    std::string text = "a";
    for (int i = 0; i < 600; ++i) text += face;
    text += "z\xC3\xA9";
    const auto pieces = piecesOf(text, 512);
    std::string joined;
    for (const auto piece : pieces) {
        EXPECT_LE(piece.size(), 512u);
        EXPECT_FALSE(piece.empty());
        EXPECT_NO_THROW(utf16Units(piece)) << "a piece cuts a character";
        joined += piece;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(pieces.size(), 5u); // 2,404 bytes
    EXPECT_EQ(pieces[0].size(), 509u); // "a" and 127 characters: one more would pass 512
}

TEST(TypedText, EchoDrawsEachHalfOfAPairAsOneReplacementCharacter)
{
    EXPECT_EQ(consoleEcho("x" + face + "\xC3\xA9"), "x\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9");
}

TEST(TypedText, Utf16UnitsOfACharacterOutsideTheBmpAreAPair)
{
    EXPECT_EQ(utf16Units("a" + face), (std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00)}));
}

TEST(TypedText, TextThatIsNotUtf8IsRefused)
{
    EXPECT_THROW(utf16Units("\xF0\x9F\x98"), std::invalid_argument);      // cut short
    EXPECT_THROW(utf16Units("\xC0\xAF"), std::invalid_argument);          // overlong
    EXPECT_THROW(utf16Units("\xED\xA0\x80"), std::invalid_argument);      // a surrogate
    EXPECT_THROW(piecesOf("abc", 3), std::invalid_argument);              // too small for any character
}

} // namespace
} // namespace launcher::console
