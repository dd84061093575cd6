#pragma once
// Character properties of Unicode 10.0, from tables generated out of the
// Unicode data package (tools/unicode/generate.mjs).

#include <string>
#include <string_view>

namespace launcher {

// U+0020 and the general categories letter, mark, number, punctuation and
// symbol; every other white space, control, format, private-use, surrogate
// and unassigned code point is not printable.
bool isPrintable(char32_t codePoint);

// The simple (one to one) lower-case mapping; the code point itself where
// there is none.
char32_t simpleLowerCase(char32_t codePoint);

// A whole UTF-8 text lower-cased: an all-ASCII text by A-Z to a-z alone,
// any other character by character with the simple mapping. Bytes that
// are not valid UTF-8 stay as they are.
std::string lowerCase(std::string_view text);

} // namespace launcher
