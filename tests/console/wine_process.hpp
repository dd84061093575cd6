#pragma once
// One Windows program started under Wine from Linux, in a session of its own:
// Wine's own processes for it (the console host, the agent it starts) stay in
// that session's process group, so the whole group can be ended at once when
// a test gives up on it, and nothing is left behind to hang the test run.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace launcher::console {

using Clock = std::chrono::steady_clock;

// Environment changes for a start: a name with a value sets it, a name with
// nullopt removes it. Everything else comes from the test's own environment,
// except the sample agent's MORVU_SAMPLE_* settings, which a test gives
// explicitly or not at all.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
std::vector<std::string> environmentWith(const EnvironmentChanges& changes);

// How a process ended, as waitpid reports it. Wine ends with the Windows
// program's exit code (its low 8 bits).
struct Ending {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;
};
std::ostream& operator<<(std::ostream& out, const Ending& ending);

// The descriptors the program gets as its standard input, output and error.
// With controllingTerminal, standard input, or else standard output, is a
// terminal that becomes the session's controlling terminal, with the
// program's group in the foreground, so that Ctrl+C typed there reaches it.
struct ChildStreams {
    int in = -1, out = -1, err = -1;
    bool controllingTerminal = false;
};

class WineProcess {
public:
    // Runs `tools/wine-run exe arguments…` with that environment.
    WineProcess(const std::string& exe, const std::vector<std::string>& environment, const ChildStreams& streams,
                const std::vector<std::string>& arguments = {});
    // Ends whatever is left of the group, then reaps the program.
    ~WineProcess();
    WineProcess(const WineProcess&) = delete;
    WineProcess& operator=(const WineProcess&) = delete;

    // The ending once the program has ended, without waiting.
    std::optional<Ending> poll();
    // The program's process id, for a caller that waits for its end itself.
    pid_t pid() const { return pid_; }
    // A signal to the program's own process alone, none to the rest of the
    // group.
    void signalProgram(int signal);
    // SIGKILL to the whole group (the program may have ended already; its
    // group lives on while any member does).
    void killGroup();

private:
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
};

} // namespace launcher::console
