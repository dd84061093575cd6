/*
 * Decides whether a path names a batch file and whether an argument, or argument zero, holds a
 * character cmd.exe acts on; each test is a plain search for a set of characters.
 */
#include "core/agent/batch_file.hpp"

#include <string>

#include "core/agent/command_line.hpp"
#include "core/text/unicode.hpp"

namespace launcher {

namespace {
bool holdsAnyOf(std::string_view text, const char* characters)
{
    return text.find_first_of(characters) != std::string_view::npos;
}
} // namespace

bool isBatchFile(std::string_view path)
{
    // Trailing dots and blanks are stripped first, so "a.BAT. " still ends in ".bat"; fewer than
    // four characters left cannot hold the extension.
    std::size_t end = path.size();
    while (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ')) --end;
    if (end < 4) return false;
    const std::string tail = lowerCase(path.substr(end - 4, 4));
    return tail == ".bat" || tail == ".cmd";
}

bool hasCommandProcessorCharacter(std::string_view argument) { return holdsAnyOf(argument, "%!^&|<>()\"\r\n"); }

bool isUnsafeBatchArgumentZero(std::string_view argumentZero)
{
    if (holdsAnyOf(argumentZero, "%!")) return true;
    return !isEnclosedInQuotes(argumentZero) && holdsAnyOf(argumentZero, "&|<>^()");
}

} // namespace launcher
