#include "bench/console_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

extern char** environ;

namespace launcher::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t shownBytes = 400;

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
};

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The terminal's bytes without escape sequences and carriage returns, line
// feeds as blanks: enough to see a log line or a Wine message.
void appendShown(std::string& shown, const char* bytes, std::size_t count, bool& inEscape)
{
    for (std::size_t i = 0; i < count && shown.size() < shownBytes; ++i) {
        const char c = bytes[i];
        if (inEscape) {
            if (c >= 0x40 && c <= 0x7E && c != '[') inEscape = false;
        } else if (c == '\x1b') {
            inEscape = true;
        } else if (c == '\n') {
            if (!shown.empty() && shown.back() != ' ') shown += ' ';
        } else if (c != '\r') {
            shown += c;
        }
    }
}

} // namespace

ConsoleOutcome runAtConsole(const ConsoleRun& run)
{
    ConsoleOutcome outcome;
    const Fd master{posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)};
    if (master.fd < 0 || grantpt(master.fd) < 0 || unlockpt(master.fd) < 0) {
        outcome.failure = failed("a pseudo-terminal");
        return outcome;
    }
    char name[128];
    if (ptsname_r(master.fd, name, sizeof name) != 0) {
        outcome.failure = failed("ptsname_r");
        return outcome;
    }
    Fd slave{open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)};
    const Fd input{open(run.inputFile.c_str(), O_RDONLY | O_CLOEXEC)};
    if (slave.fd < 0 || input.fd < 0) {
        outcome.failure = failed(slave.fd < 0 ? "open the terminal" : "open the input file");
        return outcome;
    }
    const winsize size{25, 80, 0, 0}; // a usual terminal
    ioctl(slave.fd, TIOCSWINSZ, &size);

    // Everything the child needs is made before the fork.
    std::vector<std::string> words{run.wineRun};
    words.insert(words.end(), run.argv.begin(), run.argv.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    static char term[] = "TERM=xterm";
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "TERM=", 5) != 0) envp.push_back(*entry);
    envp.push_back(term);
    envp.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        outcome.failure = failed("fork");
        return outcome;
    }
    if (pid == 0) {
        if (setsid() < 0) _exit(126);
        if (dup2(input.fd, 0) < 0 || dup2(slave.fd, 1) < 0 || dup2(slave.fd, 2) < 0) _exit(126);
        if (ioctl(1, TIOCSCTTY, 0) < 0) _exit(126);
        close_range(3, ~0U, 0);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    outcome.started = true;
    close(slave.fd);
    slave.fd = -1;

    // The terminal is read all the while, or a program that draws much
    // would wait for room; the process descriptor marks the end at once.
    const Fd process{pidfd_open(pid, 0)};
    bool terminalOpen = true, inEscape = false;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        pollfd fds[2] = {{master.fd, POLLIN, 0}, {process.fd, POLLIN, 0}};
        // Without a process descriptor, look again every millisecond.
        const int ready = poll(terminalOpen ? fds : fds + 1, terminalOpen ? 2 : 1, process.fd >= 0 ? -1 : 1);
        if (ready < 0 && errno != EINTR) {
            outcome.failure = failed("poll");
            kill(-pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            break;
        }
        if (terminalOpen && fds[0].revents) {
            char buffer[4096];
            const ssize_t n = read(master.fd, buffer, sizeof buffer);
            if (n > 0) appendShown(outcome.shown, buffer, static_cast<std::size_t>(n), inEscape);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN)) terminalOpen = false;
        }
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    // What is left of the session (the console's process, maybe) goes now;
    // the program's pid is the group's id while any member lives.
    kill(-pid, SIGKILL);
    return outcome;
}

} // namespace launcher::bench
