/*
 * Decodes UTF-8 one character at a time and writes each character as one or two UTF-16 units, each
 * invalid byte as U+FFFD. It stops at the character limit or at the end of the input.
 */
#include "core/text/console_text.hpp"

#include "core/text/utf16.hpp"
#include "core/text/utf8.hpp"

namespace launcher {

std::size_t nextConsoleGroup(std::string_view bytes, std::size_t& pos, char16_t* units, std::size_t maxCharacters)
{
    std::size_t n = 0;
    for (std::size_t characters = 0; characters < maxCharacters && pos < bytes.size(); ++characters) {
        const Utf8Char c = decodeUtf8(bytes, pos);
        n += encodeUtf16(c.valid ? c.codePoint : replacementCharacter, units + n);
        pos += c.length;
    }
    return n;
}

} // namespace launcher
