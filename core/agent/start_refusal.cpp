/*
 * Checks the program path and arguments against the refusal rules in a fixed order: zero bytes
 * first, then the cmd.exe characters for a batch file, then the command-line length. The first
 * rule met gives a "fork/exec <program>" error with its system code.
 */
#include "core/agent/start_refusal.hpp"

#include <algorithm>

#include "core/agent/batch_file.hpp"
#include "core/agent/command_line.hpp"

namespace launcher {

namespace {

bool holdsZeroByte(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool refusedByCommandProcessor(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && isUnsafeBatchArgumentZero(arguments.front())) return true;
    // Argument zero was already judged by its own rule, so the scan of the other arguments starts
    // after it.
    return std::any_of(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                       [](const std::string& argument) { return hasCommandProcessorCharacter(argument); });
}

} // namespace

Error startRefusal(std::string_view program, const std::vector<std::string>& arguments)
{
    const auto refused = [&](std::uint32_t code) {
        return Error::operation("fork/exec", program, Error::systemCode(code));
    };
    const bool batch = isBatchFile(program);

    if (holdsZeroByte(program) ||
        std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return holdsZeroByte(a); }))
        return refused(invalidArgumentCode);
    if (batch && refusedByCommandProcessor(arguments)) return refused(invalidArgumentCode);

    // Both limits leave out the closing zero: 32,766 units for CreateProcessW, 8,189 for a batch
    // file.
    const std::size_t limit = batch ? batchCommandLineLimit : commandLineLimit - 1;
    if (commandLineUnits(arguments) > limit) return refused(fileNameTooLongCode);
    return Error();
}

} // namespace launcher
