#include "windows/process.hpp"

#include "windows/agent_lookup.hpp"
#include "windows/process_start.hpp"
#include "windows/process_wait.hpp"

namespace launcher::win {

Command prepareCommand(const std::string& path, std::vector<std::string> furtherArgs)
{
    Command command;
    command.path = path;
    command.args.reserve(furtherArgs.size() + 1);
    command.args.push_back(path);
    for (std::string& arg : furtherArgs) command.args.push_back(std::move(arg));
    return command;
}

Error runCommand(Command& command)
{
    auto [found, lookupErr] = lookUpProgram(command.path);
    if (lookupErr) return lookupErr;
    command.path = std::move(found);

    auto [process, startErr] = startProcess(command);
    if (startErr) return startErr;
    return waitForExit(process);
}

} // namespace launcher::win
