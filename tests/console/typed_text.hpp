#pragma once
// Text typed at the terminal as Wine's console takes it: the pieces it is
// typed in, what the console draws for it, the UTF-16 units it hands out.
// Each throws std::invalid_argument for text that is not well-formed UTF-8.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::console {

// The text cut into pieces of at most maxBytes bytes, each ending on a whole
// character (maxBytes >= 4).
std::vector<std::string_view> piecesOf(std::string_view text, std::size_t maxBytes);

// What the console echoes for typed printable text, escape sequences and
// line wraps aside: each character as itself, except that a character
// outside the BMP is drawn as two U+FFFD, one for each half of its pair (a
// Wine limitation, see /work/shared/wine-notes.md).
std::string consoleEcho(std::string_view text);

// The UTF-16 units of the text: what the console's reads deliver for it.
std::u16string utf16Units(std::string_view text);

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace launcher::console
