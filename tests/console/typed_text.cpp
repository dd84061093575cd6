/*
 * Decodes strict UTF-8 one character at a time with characterAt, which each public function uses,
 * so each throws invalid_argument on malformed input instead of returning. piecesOf groups whole
 * characters into pieces of limited byte length, consoleEcho copies characters but puts two U+FFFD
 * in place of each one above U+FFFF, and utf16Units encodes characters as UTF-16, splitting those
 * above U+FFFF into a surrogate pair.
 */
#include "tests/console/typed_text.hpp"

#include <stdexcept>

namespace launcher::console {

namespace {

struct Character {
    char32_t codePoint;
    std::size_t length;
};

std::size_t sequenceLength(unsigned char lead)
{
    // 0 marks a byte that cannot start a sequence: continuation bytes 0x80 to 0xBF, C0 and C1,
    // which could only start overlong forms, and F5 and above.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The well-formed character at text[pos] (RFC 3629: shortest form, no
// surrogates, nothing above U+10FFFF).
Character characterAt(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    const std::size_t length = sequenceLength(lead);
    if (length == 0 || pos + length > text.size()) throw std::invalid_argument("not UTF-8 text");
    // The lead keeps its low 7 - length bits: 5 for a two-byte lead, 4 for three, 3 for four; e.g.
    // 0xF0 & 0x07 gives 0.
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) throw std::invalid_argument("not UTF-8 text");
        codePoint = codePoint << 6 | (byte(pos + i) & 0x3F);
    }
    // The smallest code point each length may encode, indexed by length; a smaller value is an
    // overlong form, such as E0 80 80 for U+0000.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        throw std::invalid_argument("not UTF-8 text");
    return {codePoint, length};
}

} // namespace

std::vector<std::string_view> piecesOf(std::string_view text, std::size_t maxBytes)
{
    if (maxBytes < 4) throw std::invalid_argument("a piece must hold any character");
    std::vector<std::string_view> pieces;
    std::size_t start = 0, pos = 0;
    while (pos < text.size()) {
        const std::size_t length = characterAt(text, pos).length;
        // With maxBytes 512, after "a" and 127 four-byte characters pos - start is 509, and one
        // more gives 513, so the piece closes at 509 bytes.
        if (pos + length - start > maxBytes) {
            pieces.push_back(text.substr(start, pos - start));
            start = pos;
        }
        pos += length;
    }
    if (pos > start) pieces.push_back(text.substr(start));
    return pieces;
}

std::string consoleEcho(std::string_view text)
{
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Character c = characterAt(text, pos);
        if (c.codePoint > 0xFFFF) out += "\xEF\xBF\xBD\xEF\xBF\xBD";
        else out.append(text.substr(pos, c.length));
        pos += c.length;
    }
    return out;
}

std::u16string utf16Units(std::string_view text)
{
    std::u16string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const Character c = characterAt(text, pos);
        if (c.codePoint > 0xFFFF) {
            // For U+1F600: 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 & 0x3FF is 0x200,
            // giving 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c.codePoint - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c.codePoint);
        }
        pos += c.length;
    }
    return out;
}

} // namespace launcher::console
