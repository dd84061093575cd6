#include "core/text/console_text.hpp"

#include "core/text/utf8.hpp"

namespace launcher {

std::size_t nextConsoleGroup(std::string_view bytes, std::size_t& pos, char16_t* units, std::size_t maxCharacters)
{
    std::size_t n = 0;
    for (std::size_t characters = 0; characters < maxCharacters && pos < bytes.size(); ++characters) {
        const Utf8Char c = decodeUtf8(bytes, pos);
        char32_t cp = c.valid ? c.codePoint : replacementCharacter;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            units[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            units[n++] = static_cast<char16_t>(cp);
        }
        pos += c.length;
    }
    return n;
}

} // namespace launcher
