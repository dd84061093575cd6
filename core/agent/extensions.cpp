/*
 * Builds the lower-cased list of extensions to try from PATHEXT, falling back to a fixed list when
 * the variable is missing or empty.
 */
#include "core/agent/extensions.hpp"

#include "core/text/unicode.hpp"

namespace launcher {

std::vector<std::string> extensionList(const std::optional<std::string>& pathext)
{
    if (!pathext || pathext->empty()) return {".com", ".exe", ".bat", ".cmd"};
    const std::string value = lowerCase(*pathext);
    std::vector<std::string> list;
    // The <= lets a last item after the final ';' be read; "EXE;" ends with an empty item, which
    // is skipped.
    for (std::size_t pos = 0; pos <= value.size();) {
        std::size_t end = value.find(';', pos);
        if (end == std::string::npos) end = value.size();
        std::string item = value.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty()) continue;
        if (item.front() != '.') item.insert(0, ".");
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace launcher
