// The launcher: reads an identity-provider address from standard input and
// starts the SAML agent beside this executable with it, letting the agent
// answer the caller on the launcher's own standard output.
//
// Exit status: 0 when the agent ran and ended with 0; 1 after any failure,
// with one time-stamped line on standard error; 2 on Ctrl+C or Ctrl+Break.

#include <new>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/result.hpp"
#include "core/path/windows_path.hpp"
#include "core/text/trim.hpp"
#include "windows/executable_path.hpp"
#include "windows/fatal_log.hpp"
#include "windows/process.hpp"
#include "windows/startup.hpp"
#include "windows/stream_reading.hpp"

// The trimmed address is called stdin below, after what it was read from;
// the C library's macro of that name is not used in this file.
#undef stdin

namespace {

// The error mode, the console-event handler and the standard streams are in
// place before main runs, as the platform's own start-up code would do it.
const struct StartUp {
    StartUp() { launcher::win::startUp(); }
} startUp;

// The agent's file name in the launcher's own directory; the directory is
// filled in for each run.
const std::string agentName = "morvu-saml.exe";

} // namespace

// Every step that can run out of memory on a huge input reports it on its
// own (reading says "read /dev/stdin: …"); an allocation that fails anywhere
// else still ends the run in an orderly way with the system's message.
int main() try {
    using namespace launcher;
    using win::fatal;

    const Result<std::string> ex = win::executablePath();
    if (!ex) fatal(ex.error());

    const std::string baseDir = directoryPart(*ex);

    const Result<Bytes> stdinBytes = win::readToEnd(win::standardInput());
    if (!stdinBytes) fatal(stdinBytes.error());

    const std::string_view stdin = trimSpace(std::string_view(stdinBytes->data(), stdinBytes->size()));

    std::string idpURL = "--idpUrl=";
    idpURL += stdin;

    const std::string agentExe = joinPath(baseDir, agentName);

    win::Command cmd = win::prepareCommand(agentExe, std::move(idpURL));
    cmd.stdOut = &win::standardOutput();

    if (Error cmdErr = win::runCommand(cmd)) fatal(cmdErr);
    return 0;
} catch (const std::bad_alloc&) {
    launcher::win::fatal(launcher::Error::systemCode(launcher::notEnoughMemoryCode));
}
