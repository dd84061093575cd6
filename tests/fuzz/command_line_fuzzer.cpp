// The agent's command line. Whatever the address holds, the agent's C
// runtime must split the line back into exactly the arguments the launcher
// meant; tests/support's splitter follows the runtime's documented rules.
// The input is a list of arguments separated by zero bytes (a byte that
// never reaches a command line: the launcher refuses it before).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/agent/command_line.hpp"
#include "tests/fuzz/check.hpp"
#include "tests/support/ms_command_line.hpp"

namespace {

using fuzz::shown;

std::string shownList(const std::vector<std::string>& list)
{
    std::string out = "[";
    for (const std::string& item : list) out += (out.size() > 1 ? ", " : "") + shown(item);
    return out + "]";
}

bool holdsBlankOrTab(std::string_view s) { return s.find_first_of(" \t") != std::string_view::npos; }

void checkArgument(const std::string& argument)
{
    const std::string quoted = launcher::quoteArgument(argument);
    const auto split = launcher::testing::splitArguments(quoted);
    FUZZ_CHECK(split.size() == 1 && split[0] == argument, "a quoted argument splits back into itself",
               {"argument", shown(argument)}, {"quoted", shown(quoted)}, {"split", shownList(split)});

    // Only a blank or a tab encloses an argument (or its being empty): a
    // line end or other white space inside must reach the agent unquoted.
    const bool enclosed = !quoted.empty() && quoted.front() == '"';
    FUZZ_CHECK(enclosed == (argument.empty() || holdsBlankOrTab(argument)),
               "enclosed in quotes exactly when empty or holding a blank or a tab", {"argument", shown(argument)},
               {"quoted", shown(quoted)});
    // Backslashes are doubled only before a quote, so an argument with no
    // quote and nothing to enclose is written as it is.
    if (!enclosed && argument.find('"') == std::string::npos)
        FUZZ_CHECK(quoted == argument, "an argument with nothing to protect is written unchanged",
                   {"argument", shown(argument)}, {"quoted", shown(quoted)});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    for (std::size_t pos = 0;;) {
        const std::size_t zero = input.find('\0', pos);
        arguments.emplace_back(input.substr(pos, zero - pos));
        if (zero == std::string_view::npos) break;
        pos = zero + 1;
    }
    for (const std::string& argument : arguments) checkArgument(argument);

    const std::string line = launcher::commandLine(arguments);
    const auto split = launcher::testing::splitArguments(line);
    FUZZ_CHECK(split == arguments, "a command line splits back into its arguments", {"arguments", shownList(arguments)},
               {"line", shown(line)}, {"split", shownList(split)});

    // Argument zero is read by the runtime as a program name, without
    // escapes, and only what follows by the argument rules. A program path
    // that needs no escape (no double quote, and no backslash before the
    // closing quote of an enclosed path) comes back whole, and the address
    // after it unchanged: the line the launcher hands the agent.
    const std::string& program = arguments.front();
    const bool plainProgram = program.find('"') == std::string::npos &&
                              !(holdsBlankOrTab(program) && program.back() == '\\');
    if (plainProgram) {
        const auto asProgram = launcher::testing::splitCommandLine(line);
        FUZZ_CHECK(asProgram == arguments, "a program path and its arguments split back unchanged",
                   {"arguments", shownList(arguments)}, {"line", shown(line)}, {"split", shownList(asProgram)});
    }
    return 0;
}
