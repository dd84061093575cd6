#pragma once
// Starting the agent and waiting for it.

#include <string>
#include <vector>

#include "core/error.hpp"
#include "windows/standard_streams.hpp"

namespace launcher::win {

struct Command {
    std::string path;              // the file to start; the lookup settles it
    std::vector<std::string> args; // args[0] is the path as prepared
    const Stream* stdOut = nullptr; // the launcher's own standard output
};

// A command for a program and its one further argument, which is moved in:
// it is the address, which may be large. Nothing is looked up here: the
// launcher always names its agent with a directory.
Command prepareCommand(const std::string& path, std::string argument);

// The lookup, the start and the wait. No error when the program was started
// and ended with exit code 0; otherwise the one error of the first step that
// failed.
Error runCommand(Command& command);

} // namespace launcher::win
