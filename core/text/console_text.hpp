#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// UTF-8 bytes as the UTF-16 groups a console is handed: each byte that
// does not begin a well-formed sequence becomes one U+FFFD, and a group
// holds at most `maxCharacters` characters (a pair counts as one).
std::vector<std::u16string> consoleGroups(std::string_view bytes, std::size_t maxCharacters = 16000);

} // namespace launcher
