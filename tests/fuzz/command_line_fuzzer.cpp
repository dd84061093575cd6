// The agent's command line. Whatever the address holds, the agent's C
// runtime must split the line back into exactly the arguments the launcher
// meant; tests/support's splitter follows the runtime's documented rules.
// The input is a list of arguments separated by zero bytes (a byte that
// never reaches a command line: the launcher refuses it before). An input
// that begins with "#" and two bytes repeats its last argument that many
// times, so that lines reach the lengths at which a start is refused.
//
// The refusals of a start are judged against the line as it is written and
// converted, which the refusal itself only counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/agent/batch_file.hpp"
#include "core/agent/command_line.hpp"
#include "core/agent/start_refusal.hpp"
#include "core/text/utf16.hpp"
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

bool holdsAnyOf(std::string_view s, std::string_view characters)
{
    return s.find_first_of(characters) != std::string_view::npos;
}

// The start of `program` with these arguments, refused or not: the code of
// the refusal, or 0.
std::uint32_t expectedRefusal(const std::string& program, const std::vector<std::string>& arguments)
{
    const auto holdsZero = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };
    bool invalid = holdsZero(program);
    for (const std::string& a : arguments) invalid = invalid || holdsZero(a);
    const bool batch = launcher::isBatchFile(program);
    if (batch && !arguments.empty()) {
        const std::string& zero = arguments.front();
        invalid = invalid || holdsAnyOf(zero, "%!") || (!holdsBlankOrTab(zero) && holdsAnyOf(zero, "&|<>^()"));
        for (std::size_t i = 1; i < arguments.size(); ++i)
            invalid = invalid || holdsAnyOf(arguments[i], "%!^&|<>()\"\r\n");
    }
    if (invalid) return launcher::invalidArgumentCode;
    const std::size_t units = launcher::utf8ToUtf16(launcher::commandLine(arguments)).size();
    return units > (batch ? 8189u : 32766u) ? launcher::fileNameTooLongCode : 0;
}

void checkRefusal(const std::string& program, const std::vector<std::string>& arguments)
{
    const launcher::Error refused = launcher::startRefusal(program, arguments);
    const std::uint32_t expected = expectedRefusal(program, arguments);
    FUZZ_CHECK(bool(refused) == (expected != 0) && refused.code() == expected,
               "a start is refused exactly for a zero byte, what cmd.exe would act on, or a line too long",
               {"program", shown(program)}, {"arguments", shownList(arguments)},
               {"refused with", std::to_string(refused.code())}, {"expected", std::to_string(expected)});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t repeat = 1;
    if (input.size() >= 3 && input[0] == '#') {
        repeat = 1 + (static_cast<unsigned char>(input[1]) | static_cast<unsigned char>(input[2]) << 8);
        input.remove_prefix(3);
    }
    std::vector<std::string> arguments;
    for (std::size_t pos = 0;;) {
        const std::size_t zero = input.find('\0', pos);
        arguments.emplace_back(input.substr(pos, zero - pos));
        if (zero == std::string_view::npos) break;
        pos = zero + 1;
    }
    if (repeat > 1) {
        const std::string last = arguments.back();
        for (std::size_t i = 1; i < repeat && arguments.back().size() < 40000; ++i) arguments.back() += last;
    }
    for (const std::string& argument : arguments) checkArgument(argument);

    // Counted without writing: the units of the line as it is written.
    const std::size_t counted = launcher::commandLineUnits(arguments);
    const std::size_t converted = launcher::utf8ToUtf16(launcher::commandLine(arguments)).size();
    FUZZ_CHECK(counted == converted, "the units counted are those of the line written",
               {"arguments", shownList(arguments)}, {"counted", std::to_string(counted)},
               {"converted", std::to_string(converted)});

    // The agent's start: the file found may be argument zero itself or it
    // with an extension appended; a zero byte may come from the address.
    checkRefusal(arguments.front(), arguments);
    checkRefusal(arguments.front() + ".bat", arguments);
    std::vector<std::string> withZero = arguments;
    withZero.back() += '\0';
    checkRefusal(arguments.front() + ".cmd", withZero);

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
