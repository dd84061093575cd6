#include "tests/console/piped_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace launcher::console {

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) < 0) throw std::system_error(errno, std::generic_category(), "pipe2");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0) close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Appends what the pipe has; false once its writers have all closed it.
bool drain(Pipe& pipe, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipe.read, buffer, sizeof buffer);
        if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else if (n < 0 && errno == EAGAIN) return true;
        else {
            pipe.closeRead();
            return false;
        }
    }
}

} // namespace

PipedOutcome runPiped(const std::filesystem::path& exe, const EnvironmentChanges& environment,
                      Clock::duration timeout)
{
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0) throw std::system_error(errno, std::generic_category(), "open /dev/null");
    Pipe out, err;
    PipedOutcome outcome;
    outcome.startedAt = std::time(nullptr);
    WineProcess process(exe.string(), environmentWith(environment), ChildStreams{null, out.write, err.write, false});
    close(null);
    out.closeWrite();
    err.closeWrite();
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    fcntl(err.read, F_SETFL, O_NONBLOCK);

    const auto deadline = Clock::now() + timeout;
    // Once the program has ended, its output is complete when the pipes
    // reach their end; a process of Wine's that still held them would only
    // keep them open, so the wait for that is short.
    std::optional<Clock::time_point> endedAt;
    for (;;) {
        const bool outOpen = out.read >= 0 && drain(out, outcome.out);
        const bool errOpen = err.read >= 0 && drain(err, outcome.err);
        if (!endedAt && process.poll()) {
            outcome.endedAt = std::time(nullptr);
            endedAt = Clock::now();
        }
        const auto now = Clock::now();
        if (endedAt && (!(outOpen || errOpen) || now - *endedAt > std::chrono::seconds(2))) break;
        if (now >= deadline) {
            process.killGroup();
            outcome.endedAt = std::time(nullptr);
            return outcome;
        }
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}}; // a closed one is -1 and ignored
        ::poll(fds, 2, 20);
    }
    outcome.ending = process.poll();
    return outcome;
}

} // namespace launcher::console
