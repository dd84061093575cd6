/*
 * Converts between UTF-8 and UTF-16 through shared per-code-point helpers. forEachCodePoint pairs
 * surrogates for both UTF-8 outputs. The UTF-8 readers decode with decodeUtf8 and replace each
 * invalid byte by U+FFFD, so utf16Length counts exactly what utf8ToUtf16 writes.
 */
#include "core/text/utf16.hpp"

#include "core/text/utf8.hpp"

namespace launcher {

namespace {

// Each code point of the units, in order, to `put`.
template <class Put>
void forEachCodePoint(std::u16string_view units, Put put)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (!isSurrogate(u)) {
            put(u);
        } else if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // For example, D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
            put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            put(replacementCharacter);
        }
    }
}

} // namespace

std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    // Reserves one byte a unit, the least the output can take.
    out.reserve(units.size());
    forEachCodePoint(units, [&](char32_t cp) { appendUtf8(out, cp); });
    return out;
}

std::size_t utf16ToUtf8(std::u16string_view units, char* out)
{
    std::size_t n = 0;
    forEachCodePoint(units, [&](char32_t cp) { n += encodeUtf8(cp, out + n); });
    return n;
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        units += c.valid && c.codePoint >= 0x10000 ? 2 : 1;
        pos += c.length;
    }
    return units;
}

std::size_t encodeUtf16(char32_t cp, char16_t* out)
{
    if (cp < 0x10000) {
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    cp -= 0x10000;
    // The 20 bits left after subtracting 0x10000 split into a high ten and a low ten, so U+1F600
    // gives D83D DE00.
    out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

void appendUtf16(std::u16string& out, char32_t cp)
{
    char16_t units[2];
    out.append(units, encodeUtf16(cp, units));
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // One unit a byte is the most the output needs: a four-byte sequence gives two units, and each
    // other byte count or invalid byte gives fewer units than bytes or one for one.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        appendUtf16(out, c.valid ? c.codePoint : replacementCharacter);
        pos += c.length;
    }
    return out;
}

} // namespace launcher
