#include "core/agent/batch_file.hpp"

#include <string>

#include "core/text/unicode.hpp"

namespace launcher {

bool isBatchFile(std::string_view path)
{
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ')) --end;
    if (end < 4) return false;
    const std::string tail = lowerCase(path.substr(end - 4, 4));
    return tail == ".bat" || tail == ".cmd";
}

bool hasCommandProcessorCharacter(std::string_view argument)
{
    return argument.find_first_of("%!^&|<>()\"\r\n") != std::string_view::npos;
}

} // namespace launcher
