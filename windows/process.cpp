/*
 * Builds the agent's command from a path and one argument, then runs it: the lookup settles the
 * file, startProcess creates the process, and waitForExit judges its end, stopping at the first
 * step that fails.
 */
#include "windows/process.hpp"

#include "windows/agent_lookup.hpp"
#include "windows/process_start.hpp"
#include "windows/process_wait.hpp"

namespace launcher::win {

Command prepareCommand(const std::string& path, std::string argument)
{
    Command command;
    command.path = path;
    command.args.reserve(2);
    command.args.push_back(path);
    command.args.push_back(std::move(argument));
    return command;
}

Error runCommand(Command& command)
{
    Result<std::string> found = lookUpProgram(command.path);
    if (!found) return found.error();
    // Only the path is replaced; args[0] keeps the path as prepared.
    command.path = std::move(*found);

    Result<ProcessRecord> process = startProcess(command);
    if (!process) return process.error();
    return waitForExit(*process);
}

} // namespace launcher::win
