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
    auto [found, lookupErr] = lookUpProgram(command.path);
    if (lookupErr) return lookupErr;
    command.path = std::move(found);

    auto [process, startErr] = startProcess(command);
    if (startErr) return startErr;
    return waitForExit(process);
}

} // namespace launcher::win
