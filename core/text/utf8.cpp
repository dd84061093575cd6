#include "core/text/utf8.hpp"

namespace launcher {

std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0; // continuation bytes and the overlong C0, C1
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0; // F5 to FF would start a code point above U+10FFFF
}

Utf8Char decodeUtf8(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    const Utf8Char bad{lead, 1, false};
    const std::size_t length = utf8SequenceLength(lead);
    if (length == 1) return {lead, 1, true};
    if (length == 0 || text.size() - pos < length) return bad;

    // The second byte's range is narrower after E0, ED, F0 and F4: that is
    // where overlong forms, surrogates and values above U+10FFFF would hide.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return bad;
    for (std::size_t i = 2; i < length; ++i)
        if (!isUtf8Continuation(byte(i))) return bad;

    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return {cp, length, true};
}

std::size_t encodeUtf8(char32_t cp, char* out)
{
    std::size_t n = 0;
    const auto put = [&](unsigned v) { out[n++] = static_cast<char>(v); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return n;
}

void appendUtf8(std::string& out, char32_t cp)
{
    char bytes[4];
    out.append(bytes, encodeUtf8(cp, bytes));
}

} // namespace launcher
