#pragma once
// Texts crossing to and from the system, which speaks UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

inline bool isSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
inline bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A unit from D800 to DFFF that is not part of a high-then-low pair becomes
// U+FFFD and uses that one unit.
std::string utf16ToUtf8(std::u16string_view units);
// The same into `out`, which has room for 3 bytes a unit (the most a unit
// can give), without allocating; gives the bytes written.
std::size_t utf16ToUtf8(std::u16string_view units, char* out);

// Every byte that does not begin a well-formed shortest-form UTF-8 sequence
// becomes U+FFFD, and reading goes on with the next byte.
std::u16string utf8ToUtf16(std::string_view text);

// The number of units utf8ToUtf16 gives, without making them.
std::size_t utf16Length(std::string_view text);

void appendUtf16(std::u16string& out, char32_t codePoint);
// Writes the 1 or 2 units of a code point to `out` and gives their number.
std::size_t encodeUtf16(char32_t codePoint, char16_t* out);

} // namespace launcher
