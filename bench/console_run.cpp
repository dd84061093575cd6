#include "bench/console_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/pidfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "tests/console/terminal_text.hpp"
#include "tests/console/wine_process.hpp"

extern char** environ;

namespace launcher::bench {

namespace {

using Clock = std::chrono::steady_clock;

// What of the terminal's bytes is kept, and shown when a run fails.
constexpr std::size_t keptBytes = 64 * 1024;
constexpr std::size_t shownBytes = 400;

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
};

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The caller's environment with TERM for the terminal the program gets.
std::vector<std::string> environment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "TERM=", 5) != 0) entries.emplace_back(*entry);
    entries.emplace_back("TERM=xterm");
    return entries;
}

// The terminal's text on one line: line feeds as blanks.
std::string shown(const std::string& written)
{
    std::string text = console::terminalText(written);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text.substr(0, shownBytes);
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
    const std::vector<std::string> entries = environment();

    const auto start = Clock::now();
    try {
        // Standard output becomes the session's controlling terminal, as
        // for a program started at a terminal with its input from a file.
        console::WineProcess process(run.exe, entries, console::ChildStreams{input.fd, slave.fd, slave.fd, true},
                                     run.arguments);
        outcome.started = true;
        close(slave.fd);
        slave.fd = -1;

        // The terminal is read all the while, or a program that draws much
        // would wait for room; the process descriptor marks the end at once.
        const Fd ended{pidfd_open(process.pid(), 0)};
        std::string written;
        bool terminalOpen = true;
        std::optional<console::Ending> ending;
        while (!(ending = process.poll())) {
            pollfd fds[2] = {{master.fd, POLLIN, 0}, {ended.fd, POLLIN, 0}};
            // Without a process descriptor, look again every millisecond.
            const int ready = ::poll(terminalOpen ? fds : fds + 1, terminalOpen ? 2 : 1, ended.fd >= 0 ? -1 : 1);
            if (ready < 0 && errno != EINTR) {
                outcome.failure = failed("poll");
                return outcome; // the process ends with its group
            }
            if (terminalOpen && fds[0].revents) {
                char buffer[4096];
                const ssize_t n = read(master.fd, buffer, sizeof buffer);
                if (n > 0 && written.size() < keptBytes) written.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminalOpen = false;
            }
        }
        outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        outcome.exitCode = ending->exitCode;
        outcome.signal = ending->signal;
        outcome.shown = shown(written);
        // What is left of the session (the console's process, maybe) goes
        // with the process object.
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

} // namespace launcher::bench
