#pragma once
// Removing white space at both ends of a UTF-8 text.

#include <string_view>

namespace launcher {

// Exactly the 25 code points of Unicode's White_Space property.
bool isWhiteSpace(char32_t codePoint);

// The run of bytes between the leading and the trailing white space. Bytes
// that are not valid UTF-8 are characters of their own and never white
// space, so they stop the trimming; everything inside stays as it is.
std::string_view trimSpace(std::string_view text);

} // namespace launcher
