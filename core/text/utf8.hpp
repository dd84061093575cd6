#pragma once
// UTF-8 decoding as RFC 3629 defines it: the shortest form only, no code
// point from U+D800 to U+DFFF, none above U+10FFFF. Every rule that reads
// the launcher's texts as UTF-8 (trimming, quoting names in messages, the
// conversion to UTF-16, the console writer) steps through text with this.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

struct Utf8Char {
    char32_t codePoint; // the byte itself when !valid
    std::size_t length; // bytes used: the sequence, or 1 for a bad byte
    bool valid;
};

// Decodes the character that starts at text[pos]; pos < text.size().
Utf8Char decodeUtf8(std::string_view text, std::size_t pos);

// The length of the well-formed sequence that a lead byte announces (1 to
// 4), or 0 for a byte that cannot begin one.
std::size_t utf8SequenceLength(unsigned char lead);

inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendUtf8(std::string& out, char32_t codePoint);
// Writes the 1 to 4 bytes of a code point to `out` and gives their number.
std::size_t encodeUtf8(char32_t codePoint, char* out);

} // namespace launcher
