#include "core/agent/command_line.hpp"

namespace launcher {

std::string quoteArgument(std::string_view argument)
{
    if (argument.empty()) return "\"\"";
    if (argument.find_first_of(" \t\"\\") == std::string_view::npos) return std::string(argument);

    const bool enclose = argument.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    out.reserve(argument.size() + 2);
    if (enclose) out += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(2 * backslashes + 1, '\\');
            backslashes = 0;
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
        }
        if (c != '\\') out += c;
    }
    out.append(enclose ? 2 * backslashes : backslashes, '\\');
    if (enclose) out += '"';
    return out;
}

std::string commandLine(const std::vector<std::string>& arguments)
{
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) out += ' ';
        out += quoteArgument(arguments[i]);
    }
    return out;
}

} // namespace launcher
