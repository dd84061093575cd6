#pragma once
// A second UTF-8 reader, written apart from the core's on purpose: the
// fuzz targets judge the core's results by it, so it must not share the
// core's way of working. It decodes by the bit patterns alone and then
// rejects by value (too small for its length, a surrogate, above U+10FFFF),
// where the core narrows the ranges of the second byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct Character {
    std::size_t offset;  // where it starts in the text
    std::size_t length;  // its bytes: a whole sequence, or 1 for a stray byte
    char32_t codePoint;  // the byte itself for a stray byte
    bool wellFormed;
};

// The character that starts at text[at]: a well-formed shortest-form
// sequence, or the one byte there when none starts at it.
inline Character characterAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    const Character stray{at, 1, lead, false};

    std::size_t length;
    char32_t value;
    if ((lead & 0x80) == 0x00) return {at, 1, lead, true};
    if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0) length = 3, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0) length = 4, value = lead & 0x07;
    else return stray;

    if (text.size() - at < length) return stray;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return stray;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length]) return stray; // an overlong form
    if (value >= 0xD800 && value <= 0xDFFF) return stray;
    if (value > 0x10FFFF) return stray;
    return {at, length, value, true};
}

// The text split from the front into characters.
inline std::vector<Character> characters(std::string_view text)
{
    std::vector<Character> out;
    for (std::size_t at = 0; at < text.size(); at += out.back().length) out.push_back(characterAt(text, at));
    return out;
}

inline bool isWellFormed(std::string_view text)
{
    for (const Character& c : characters(text))
        if (!c.wellFormed) return false;
    return true;
}

inline void appendEncoded(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    const int length = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    static constexpr std::uint8_t leadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    char bytes[4];
    for (int i = length - 1; i > 0; --i, cp >>= 6) bytes[i] = static_cast<char>(0x80 | (cp & 0x3F));
    bytes[0] = static_cast<char>(leadMark[length] | cp);
    out.append(bytes, length);
}

// Unicode's White_Space property, written as the list of its 25 members.
inline bool isWhiteSpace(char32_t cp)
{
    static constexpr char32_t members[] = {
        0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
        0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
        0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
    };
    for (const char32_t m : members)
        if (m == cp) return true;
    return false;
}

} // namespace fuzz
