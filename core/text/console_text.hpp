#pragma once
// UTF-8 bytes as the UTF-16 groups a console is handed, made without
// allocating, so that a line can reach the console when memory has run out.

#include <cstddef>
#include <string_view>

namespace launcher {

inline constexpr std::size_t consoleGroupCharacters = 16000;
// A group's room: every character may take a surrogate pair.
inline constexpr std::size_t consoleGroupUnits = 2 * consoleGroupCharacters;

// Encodes the group that starts at bytes[pos], at most `maxCharacters`
// characters (a pair counts as one), into `units`, which has room for two
// units a character; moves `pos` past it and gives the units written. Each
// byte that does not begin a well-formed sequence becomes one U+FFFD.
std::size_t nextConsoleGroup(std::string_view bytes, std::size_t& pos, char16_t* units,
                             std::size_t maxCharacters = consoleGroupCharacters);

} // namespace launcher
