/*
 * Quotes each argument so that the C runtime's splitting gives it back unchanged, joins the
 * arguments with single blanks, and counts that line's UTF-16 units without building it.
 * quotingAdds counts exactly what quoteArgument writes beyond the argument's own bytes, so the two
 * must change together.
 */
#include "core/agent/command_line.hpp"

#include "core/text/utf16.hpp"

namespace launcher {

namespace {

// The bytes quoteArgument adds: the enclosing quotes, a backslash before
// each quote, the backslashes doubled before a quote and, when enclosed,
// at the end.
std::size_t quotingAdds(std::string_view argument)
{
    const bool enclose = isEnclosedInQuotes(argument);
    std::size_t added = enclose ? 2 : 0;
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // A quote costs one escaping backslash plus one more for each backslash before it: with k
        // = 1, a\"b adds 2 and becomes a\\\"b.
        if (c == '"') added += backslashes + 1;
        backslashes = 0;
    }
    // Trailing backslashes are doubled only when a closing quote follows them.
    return added + (enclose ? backslashes : 0);
}

} // namespace

bool isEnclosedInQuotes(std::string_view argument)
{
    return argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
}

std::string quoteArgument(std::string_view argument)
{
    if (argument.empty()) return "\"\"";
    // Nothing to enclose or escape, so the argument goes out as is; a line feed alone never causes
    // quoting.
    if (argument.find_first_of(" \t\"\\") == std::string_view::npos) return std::string(argument);

    const bool enclose = isEnclosedInQuotes(argument);
    std::string out;
    out.reserve(argument.size() + 2);
    if (enclose) out += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // 2k+1 backslashes: the k held ones doubled and one more to escape the quote.
            out.append(2 * backslashes + 1, '\\');
            backslashes = 0;
        } else {
            out.append(backslashes, '\\');
            backslashes = 0;
        }
        // Backslashes are only counted until the next character shows whether they stand before a
        // quote.
        if (c != '\\') out += c;
    }
    // Doubled before the closing quote so that the last one does not escape it.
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

std::size_t commandLineUnits(const std::vector<std::string>& arguments)
{
    // One blank between each pair of arguments, none for an empty list.
    std::size_t units = arguments.empty() ? 0 : arguments.size() - 1; // the blanks between them
    for (const std::string& argument : arguments) units += utf16Length(argument) + quotingAdds(argument);
    return units;
}

} // namespace launcher
