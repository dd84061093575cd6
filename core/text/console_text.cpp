#include "core/text/console_text.hpp"

#include "core/text/utf16.hpp"
#include "core/text/utf8.hpp"

namespace launcher {

std::vector<std::u16string> consoleGroups(std::string_view bytes, std::size_t maxCharacters)
{
    std::vector<std::u16string> groups;
    std::size_t inGroup = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (groups.empty() || inGroup == maxCharacters) {
            groups.emplace_back();
            inGroup = 0;
        }
        const Utf8Char c = decodeUtf8(bytes, pos);
        appendUtf16(groups.back(), c.valid ? c.codePoint : replacementCharacter);
        ++inGroup;
        pos += c.length;
    }
    return groups;
}

} // namespace launcher
