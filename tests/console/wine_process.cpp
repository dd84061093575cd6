/*
 * Starts a program through the wine-run tool in a forked child that leads its own session and
 * process group, with the given descriptors as its standard streams, and tracks its end.
 * environmentWith builds the child's environment from this process's own, poll reaps the child
 * without blocking and keeps the result, and the destructor kills the group and then reaps the
 * child if poll has not, so no zombie is left.
 */
#include "tests/console/wine_process.hpp"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

#include "tests/console/programs.hpp"

extern char** environ;

namespace launcher::console {

std::vector<std::string> environmentWith(const EnvironmentChanges& changes)
{
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // A name listed in changes is dropped here even when its value is nullopt, which is how
        // nullopt removes it; rfind at position 0 tests the MORVU_SAMPLE_ prefix.
        if (changes.count(name) || name.rfind("MORVU_SAMPLE_", 0) == 0) continue;
        out.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) out.push_back(name + "=" + *value);
    return out;
}

std::ostream& operator<<(std::ostream& out, const Ending& ending)
{
    if (ending.signal != 0) return out << "killed by signal " << ending.signal;
    return out << "exit status " << ending.exitCode;
}

WineProcess::WineProcess(const std::string& exe, const std::vector<std::string>& environment,
                         const ChildStreams& streams, const std::vector<std::string>& arguments)
{
    // Everything the child needs is made before the fork: after it, the child
    // may only make async-signal-safe calls.
    const std::string tool = wineRun().string();
    std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>(exe.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) {
        // setsid makes the child's pid its session and group id, which killGroup's kill(-pid_)
        // relies on; exit code 126 marks a failed setup and 127 a failed execve.
        if (setsid() < 0) _exit(126);
        if (dup2(streams.in, 0) < 0 || dup2(streams.out, 1) < 0 || dup2(streams.err, 2) < 0) _exit(126);
        if (streams.controllingTerminal && ioctl(isatty(0) ? 0 : 1, TIOCSCTTY, 0) < 0) _exit(126);
        // Closes every inherited descriptor from 3 up, so the child keeps only its three standard
        // streams before exec.
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

WineProcess::~WineProcess()
{
    killGroup();
    if (!ending_) {
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    }
}

std::optional<Ending> WineProcess::poll()
{
    if (ending_) return ending_;
    int status = 0;
    // nullopt both while the child still runs and if waitpid fails.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    Ending e;
    if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    // Kept because a reaped pid cannot be waited on again, so later calls return this same value.
    ending_ = e;
    return ending_;
}

void WineProcess::signalProgram(int signal)
{
    // Skipped once the child is reaped, since its pid may then belong to another process.
    if (!ending_) kill(pid_, signal);
}

void WineProcess::killGroup()
{
    // The program's pid is its group's id for as long as the group has a
    // member, so this cannot reach anybody else's processes.
    kill(-pid_, SIGKILL);
}

} // namespace launcher::console
