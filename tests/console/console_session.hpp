#pragma once
// A Windows program under Wine with its standard input, output and error on
// a new pseudo-terminal: Wine then gives it a real console, whose input is
// what the test types into the terminal and whose output the test reads back.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/console/wine_process.hpp"

namespace launcher::console {

class ConsoleSession {
public:
    // The most bytes typed in one write to the terminal. A longer write may
    // reach Wine's console in several reads (Linux passes a write to a
    // terminal on in pieces of up to 2,048 bytes, and a cut was seen at
    // byte 2,048), and the console decodes each read on its own, so a
    // character cut between two reads arrives as two U+FFFD. A piece well
    // under that size, written once the console has taken the one before,
    // reaches it in one read.
    static constexpr std::size_t pieceBytes = 512;

    // With standardError, the program's standard error (and that of Wine's
    // own processes for it, where WINEDEBUG's traces go) is that file
    // instead of the terminal.
    ConsoleSession(const std::filesystem::path& exe, const EnvironmentChanges& environment,
                   const std::filesystem::path& standardError = {});
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Wine's console has taken the terminal over (it turns canonical mode
    // off when it starts reading keys itself). Keys typed before that would
    // be edited by the terminal's own line discipline instead.
    bool awaitConsole(Clock::duration timeout);
    // Writes the bytes as keys typed at the terminal (Enter is "\r"), at most
    // pieceBytes of them (std::invalid_argument otherwise: use typeText).
    void type(std::string_view keys);
    // Types printable UTF-8 text of any length in pieces of at most
    // pieceBytes that end on whole characters, each after the console has
    // echoed the one before; false when an echo did not come in time (the
    // last piece's included).
    bool typeText(std::string_view text, Clock::duration echoTimeout);
    // `text` shows up in what the terminal received from offset `from` on.
    bool awaitOutput(std::string_view text, std::size_t from, Clock::duration timeout);
    // How the program ended; nullopt when it did not end within the time.
    std::optional<Ending> awaitEnd(Clock::duration timeout);
    // Reads on until every process has let go of the terminal, or the time
    // is up, so that what Wine's console still had to draw has arrived.
    void awaitTerminalClosed(Clock::duration timeout);
    // Keeps reading the terminal (and noticing the program's end) for a while.
    void readFor(Clock::duration time);
    // SIGINT to the program's process alone: Wine turns it into a Ctrl+C
    // event for that process only, where typing Ctrl+C reaches every
    // process of the console.
    void interruptProgramOnly();
    // Ends every process of the session at once.
    void killAll() { process_->killGroup(); }

    // Every byte the terminal received, and its text without escape sequences.
    const std::string& received() const { return received_; }
    std::string screenText() const;

private:
    // Moves the terminal's output into received_ and reaps the program,
    // until `done` holds or the deadline passes.
    template <typename Done> bool pumpUntil(Clock::time_point deadline, Done done);
    void readAvailable();

    int master_ = -1;
    bool terminalOpen_ = true;
    std::string received_;
    std::optional<WineProcess> process_;
};

} // namespace launcher::console
