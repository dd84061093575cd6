/*
 * Runs a program under Wine on a new pseudo-terminal and drives it as keys typed at a console. The
 * constructor opens the master side, sets up the slave side and starts the process with the slave
 * as its standard streams. Every waiting method goes through pumpUntil, which moves the terminal's
 * output into received_, polls the process and checks its condition in short rounds. type writes
 * keys and keeps reading output while the input queue is full, and typeText waits for each piece's
 * echo before typing the next.
 */
#include "tests/console/console_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/console/programs.hpp"
#include "tests/console/terminal_text.hpp"
#include "tests/console/typed_text.hpp"

namespace launcher::console {

namespace {

// Throws with the errno left by the call that just failed; `what` names that call.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Owns a descriptor for the length of the constructor.
struct Fd {
    // -1 stands for no descriptor and is never closed.
    int fd;
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
};

} // namespace

ConsoleSession::ConsoleSession(const std::filesystem::path& exe, const EnvironmentChanges& environment,
                               const std::filesystem::path& standardError)
{
    // O_NOCTTY keeps the master from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // it out of the started program.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) fail("posix_openpt");
    if (grantpt(master_) < 0 || unlockpt(master_) < 0) fail("grantpt/unlockpt");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) fail("ptsname_r");
    // The slave and the error file close when the constructor returns, or when a later step
    // throws.
    const Fd slave{open(name, O_RDWR | O_NOCTTY | O_CLOEXEC)};
    if (slave.fd < 0) fail("open the terminal");

    termios settings{};
    if (tcgetattr(slave.fd, &settings) < 0) fail("tcgetattr");
    // With the suspend character on, the terminal would take Ctrl+Z itself
    // (and drop the text typed before it) instead of passing 0x1A on.
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(slave.fd, TCSANOW, &settings) < 0) fail("tcsetattr");
    // Wide enough that a log line is never wrapped.
    const winsize size{50, 400, 0, 0};
    if (ioctl(slave.fd, TIOCSWINSZ, &size) < 0) fail("TIOCSWINSZ");
    // Non-blocking, so readAvailable stops on EAGAIN when nothing is waiting, and type sees EAGAIN
    // when the input queue is full instead of hanging.
    if (fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK) < 0) fail("O_NONBLOCK");

    EnvironmentChanges changes = environment;
    changes.emplace("TERM", "xterm");
    const Fd errorFile{standardError.empty()
                           ? -1
                           : open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    // An empty path means no file: the descriptor stays -1 and standard error goes to the terminal
    // like the other two streams.
    if (!standardError.empty() && errorFile.fd < 0) fail("open the file for standard error");
    process_.emplace(exe.string(), environmentWith(changes),
                     ChildStreams{slave.fd, slave.fd, errorFile.fd >= 0 ? errorFile.fd : slave.fd, true});
}

ConsoleSession::~ConsoleSession()
{
    process_.reset();
    close(master_);
}

void ConsoleSession::readAvailable()
{
    char buffer[4096];
    // Reads until EAGAIN (nothing more for now) or until end of file or an error other than EINTR;
    // in that case terminalOpen_ stays false, so later calls read nothing.
    while (terminalOpen_) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            received_.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            terminalOpen_ = false; // EIO: no process holds the terminal any more
        }
    }
}

template <typename Done> bool ConsoleSession::pumpUntil(Clock::time_point deadline, Done done)
{
    for (;;) {
        readAvailable();
        // Polling the process every round notices its end even after the terminal has closed.
        process_->poll();
        if (done()) return true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{master_, POLLIN, 0};
        // At most 20 ms a round, so the deadline and the process are checked often: with 45 ms
        // left, the rounds wait 20, 20, then 5.
        const int timeoutMs = static_cast<int>(std::min<long long>(left, 20));
        if (terminalOpen_) ::poll(&p, 1, timeoutMs);
        else usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    }
}

bool ConsoleSession::awaitConsole(Clock::duration timeout)
{
    return pumpUntil(Clock::now() + timeout, [&] {
        termios settings{};
        return tcgetattr(master_, &settings) == 0 && !(settings.c_lflag & ICANON);
    });
}

void ConsoleSession::type(std::string_view keys)
{
    if (keys.size() > pieceBytes)
        throw std::invalid_argument("more than " + std::to_string(pieceBytes) +
                                    " bytes typed in one go may reach the console cut: use typeText");
    // A queue that never drains ends the test after 30 seconds instead of looping forever.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!keys.empty()) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        if (n > 0) {
            keys.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            fail("typing at the terminal");
        } else {
            // The terminal's input queue is full: keep its output moving, or
            // the console, blocked on echoing, never takes more keys.
            if (Clock::now() >= deadline) throw std::runtime_error("the terminal took no more keys");
            readFor(std::chrono::milliseconds(20));
        }
    }
}

bool ConsoleSession::typeText(std::string_view text, Clock::duration echoTimeout)
{
    for (const std::string_view piece : piecesOf(text, pieceBytes)) {
        // Only output after this offset can hold this piece's echo.
        const std::size_t from = received_.size();
        type(piece);
        // The echo may be spread over several drawings, with cursor movements
        // between them and a line end where the line wraps.
        const std::string echo = consoleEcho(piece);
        const bool echoed = pumpUntil(Clock::now() + echoTimeout, [&] {
            std::string shown = terminalText(std::string_view(received_).substr(std::min(from, received_.size())));
            // Line ends are dropped because the console breaks a wrapped echo across lines.
            std::erase(shown, '\n');
            return shown.find(echo) != std::string::npos;
        });
        if (!echoed) return false;
    }
    return true;
}

bool ConsoleSession::awaitOutput(std::string_view text, std::size_t from, Clock::duration timeout)
{
    return pumpUntil(Clock::now() + timeout,
                     [&] { return received_.size() >= from && received_.find(text, from) != std::string::npos; });
}

std::optional<Ending> ConsoleSession::awaitEnd(Clock::duration timeout)
{
    pumpUntil(Clock::now() + timeout, [&] { return process_->poll().has_value(); });
    // Asked again after the loop, so an end noticed in the very last round is still reported.
    return process_->poll();
}

void ConsoleSession::awaitTerminalClosed(Clock::duration timeout)
{
    pumpUntil(Clock::now() + timeout, [&] { return !terminalOpen_; });
}

void ConsoleSession::readFor(Clock::duration time)
{
    // The condition never holds, so this only keeps reading until the time is up.
    pumpUntil(Clock::now() + time, [] { return false; });
}

void ConsoleSession::interruptProgramOnly() { process_->signalProgram(SIGINT); }

std::string ConsoleSession::screenText() const { return terminalText(received_); }

} // namespace launcher::console
