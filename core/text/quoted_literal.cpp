/*
 * Walks UTF-8 text one decoded character at a time and applies the first matching rule: invalid
 * byte, quote or backslash, printable, short escape, then a hex escape sized by the code point.
 * Printable characters are copied as their original bytes.
 */
#include "core/text/quoted_literal.hpp"

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace launcher {

namespace {

void appendHex(std::string& out, char32_t value, int digits)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    // Writes `digits` hex digits, highest first and zero-padded: 0x1b at width 2 gives "1b", and
    // 0x7f at width 4 gives "007f".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(hexDigits[(value >> shift) & 0xF]);
}

char shortEscape(char32_t cp)
{
    switch (cp) {
    case 0x07: return 'a';
    case 0x08: return 'b';
    case 0x0C: return 'f';
    case 0x0A: return 'n';
    case 0x0D: return 'r';
    case 0x09: return 't';
    case 0x0B: return 'v';
    default: return 0;
    }
}

} // namespace

std::string quotedLiteral(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        const char32_t cp = c.codePoint;
        if (!c.valid) {
            out += "\\x";
            // For an invalid byte the decoder gives the lead byte itself as the code point, so
            // byte FF gives \xff.
            appendHex(out, cp, 2);
        } else if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (isPrintable(cp)) {
            out.append(text, pos, c.length);
        } else if (const char e = shortEscape(cp)) {
            out += '\\';
            out += e;
        } else if (cp < 0x20) {
            out += "\\x";
            appendHex(out, cp, 2);
        } else if (cp < 0x10000) {
            out += "\\u";
            appendHex(out, cp, 4);
        } else {
            out += "\\U";
            appendHex(out, cp, 8);
        }
        pos += c.length;
    }
    out += '"';
    return out;
}

} // namespace launcher
