/*
 * Trims by decoding UTF-8 forward from the start and backward from the end, stopping at the first
 * character that is invalid or not white space. It returns a view into the input and copies
 * nothing.
 */
#include "core/text/trim.hpp"

#include "core/text/utf8.hpp"

namespace launcher {

bool isWhiteSpace(char32_t c)
{
    // Below U+0100 the set is tab to carriage return, space, U+0085 and U+00A0. Nothing above
    // U+3000 is white space.
    if (c <= 0xFF) return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
    if (c > 0x3000) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

namespace {

// The last character of text[0, end), found by stepping back from its end;
// a byte that ends no well-formed sequence is a character by itself.
Utf8Char lastCharacter(std::string_view text, std::size_t end)
{
    const std::size_t last = end - 1;
    const auto b = static_cast<unsigned char>(text[last]);
    if (b < 0x80) return {b, 1, true};
    std::size_t start = last;
    // Steps back over at most three continuation bytes, the most a four-byte sequence has after
    // its lead.
    for (int stepped = 0; stepped < 3 && start > 0 && isUtf8Continuation(static_cast<unsigned char>(text[start]));
         ++stepped)
        --start;
    const Utf8Char c = decodeUtf8(text.substr(0, end), start);
    // The decoded sequence must end exactly at `end`. Otherwise the last byte stands alone as an
    // invalid character.
    if (c.valid && start + c.length == end) return c;
    return {b, 1, false};
}

} // namespace

std::string_view trimSpace(std::string_view text)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Char c = decodeUtf8(text, begin);
        if (!c.valid || !isWhiteSpace(c.codePoint)) break;
        begin += c.length;
    }
    text.remove_prefix(begin);

    std::size_t end = text.size();
    while (end > 0) {
        const Utf8Char c = lastCharacter(text, end);
        if (!c.valid || !isWhiteSpace(c.codePoint)) break;
        end -= c.length;
    }
    return text.substr(0, end);
}

} // namespace launcher
