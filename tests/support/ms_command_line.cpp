/*
 * Splits a command line by the C runtime's rules. splitCommandLine reads the program name with
 * quotes that only toggle, then hands the rest to the same readArgument loop that splitArguments
 * runs from the first character. The position is a shared index that skipBlanks and readArgument
 * advance by reference, so each call starts where the previous one stopped.
 */
#include "tests/support/ms_command_line.hpp"

namespace launcher::testing {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(std::string_view line, std::size_t& pos)
{
    while (pos < line.size() && isBlank(line[pos])) ++pos;
}

// Reads one argument up to the first blank or tab outside quotes; a quote left open runs to the
// end of the line.
std::string readArgument(std::string_view line, std::size_t& pos)
{
    std::string arg;
    bool quoted = false;
    while (pos < line.size()) {
        const char c = line[pos];
        if (!quoted && isBlank(c)) break;
        if (c == '\\') {
            // The whole backslash run is counted first: three backslashes then a quote give one
            // backslash and a literal quote, while four give two backslashes and the quote then
            // toggles.
            std::size_t n = 0;
            while (pos < line.size() && line[pos] == '\\') ++n, ++pos;
            if (pos < line.size() && line[pos] == '"') {
                arg.append(n / 2, '\\');
                if (n % 2 == 1) {
                    arg += '"';
                    ++pos;
                }
                // an even run leaves the quote to the code below
            } else {
                arg.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Two quotes inside quotes give one literal quote and keep the quotes open.
            if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                arg += '"';
                pos += 2;
                continue;
            }
            quoted = !quoted;
            ++pos;
            continue;
        }
        arg += c;
        ++pos;
    }
    return arg;
}

} // namespace

std::vector<std::string> splitArguments(std::string_view line)
{
    std::vector<std::string> args;
    std::size_t pos = 0;
    // Blanks are skipped before each argument, so trailing blanks add no empty argument, while ""
    // still yields one empty argument.
    for (skipBlanks(line, pos); pos < line.size(); skipBlanks(line, pos)) args.push_back(readArgument(line, pos));
    return args;
}

std::vector<std::string> splitCommandLine(std::string_view line)
{
    // The program name: double quotes only switch the blanks' meaning on
    // and off and are dropped; backslashes are plain characters.
    std::string program;
    std::size_t pos = 0;
    bool quoted = false;
    // A quote only flips quoted, so a blank inside quotes stays in the name.
    for (; pos < line.size() && (quoted || !isBlank(line[pos])); ++pos) {
        if (line[pos] == '"') quoted = !quoted;
        else program += line[pos];
    }
    std::vector<std::string> args{program};
    for (skipBlanks(line, pos); pos < line.size(); skipBlanks(line, pos)) args.push_back(readArgument(line, pos));
    return args;
}

} // namespace launcher::testing
