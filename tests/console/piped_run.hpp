#pragma once
// A Windows program under Wine with no console: standard input from
// /dev/null, standard output and error into pipes that the test reads.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/console/wine_process.hpp"

namespace launcher::console {

struct PipedOutcome {
    std::optional<Ending> ending; // nullopt: it did not end in time and was killed
    std::string out, err;
    std::time_t startedAt = 0; // the wall clock, in whole seconds, just before the start
    std::time_t endedAt = 0;   // and just after the end
};

PipedOutcome runPiped(const std::filesystem::path& exe, const EnvironmentChanges& environment,
                      Clock::duration timeout = std::chrono::seconds(60));

} // namespace launcher::console
