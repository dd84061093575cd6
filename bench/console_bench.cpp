// The launcher's overhead at a console, measured from Linux (make bench runs
// it through run-benchmarks, after the Windows-side driver): each program
// is started by tools/wine-run with its standard output and error on a new
// pseudo-terminal, so that Wine gives it a real console, and its standard
// input a file holding the address line. The figure is taken as the
// Windows-side driver takes its own: the launcher's start and run less the
// sample agent's alone, against a minimal program's start, all three
// started the same way. It prints figures only, no goal or verdict; the exit
// status stays 0 whenever they could be taken.
//
//   console_bench --launcher <exe> --agent <exe> --minimal <exe> --scratch <dir> [--runs <n>]
//
// Bring Wine up first (tools/wineserver-up, as make bench does), so that no
// start, warm-up or measured, is the one that starts the wineserver and
// Wine's service processes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/console_run.hpp"
#include "bench/statistics.hpp"

namespace launcher::bench {

namespace {

constexpr const char* address = "https://idp.example.com/saml2/sso";

struct Options {
    std::string launcher, agent, minimal, scratch;
    int runs = 30;
};

bool readOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--launcher") options.launcher = value;
        else if (name == "--agent") options.agent = value;
        else if (name == "--minimal") options.minimal = value;
        else if (name == "--scratch") options.scratch = value;
        else if (name == "--runs") options.runs = std::max(1, std::atoi(value.c_str()));
        else return false;
    }
    return argc % 2 == 1 && !options.launcher.empty() && !options.agent.empty() &&
           !options.minimal.empty() && !options.scratch.empty();
}

std::string format(const char* pattern, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string milliseconds(double seconds) { return format("%.1f ms", seconds * 1000); }

// The same layout as the Windows-side driver's summary lines.
void figureLine(const std::string& label, const std::string& value, const std::string& note)
{
    std::printf("  %-44s %14s%s%s\n", label.c_str(), value.c_str(), note.empty() ? "" : "   ", note.c_str());
}

struct Variant {
    const char* name;
    ConsoleRun run;
    std::vector<double> seconds = {};
    int failures = 0;
    std::string failure = {};
};

void once(Variant& v, bool counted)
{
    const ConsoleOutcome outcome = runAtConsole(v.run);
    if (!outcome.failure.empty() || outcome.exitCode != 0) {
        ++v.failures;
        v.failure = !outcome.failure.empty() ? outcome.failure
                    : outcome.signal    ? "killed by signal " + std::to_string(outcome.signal)
                                        : "exit status " + std::to_string(outcome.exitCode) + ": " + outcome.shown;
        return;
    }
    if (counted) v.seconds.push_back(outcome.seconds);
}

} // namespace

} // namespace launcher::bench

int main(int argc, char** argv)
{
    using namespace launcher::bench;
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: console_bench --launcher <exe> --agent <exe> --minimal <exe> "
                             "--scratch <dir> [--runs <n>]\n");
        return 2;
    }
    for (const std::string* file : {&options.launcher, &options.agent, &options.minimal})
        if (!std::filesystem::exists(*file)) {
            std::fprintf(stderr, "console_bench: %s is missing\n", file->c_str());
            return 2;
        }
    std::filesystem::create_directories(options.scratch);
    const std::string input = (std::filesystem::path(options.scratch) / "address.txt").string();
    std::ofstream(input, std::ios::binary) << address << "\r\n";

    std::vector<Variant> variants = {
        {"minimal program (exits at once)", {options.minimal, {}, input}},
        {"sample agent alone", {options.agent, {std::string("--idpUrl=") + address}, input}},
        {"launcher + sample agent", {options.launcher, {}, input}},
    };
    for (Variant& v : variants) once(v, false); // warm-up: Wine's caches, the file cache
    // Round by round, each variant once, so a slow phase of the machine
    // falls on all of them alike.
    for (int round = 0; round < options.runs; ++round)
        for (std::size_t i = 0; i < variants.size(); ++i) once(variants[(i + round) % variants.size()], true);

    std::printf("\nStart and overhead at a console (%d runs each, in rounds; medians)\n", options.runs);
    std::printf("  Each program started from Linux by wine-run, its standard output and error on a new\n"
                "  pseudo-terminal (so Wine gives it a real console), its standard input a file holding the\n"
                "  address line.\n\n");
    std::printf("  %-44s %14s %12s\n", "program", "median", "fastest");
    for (const Variant& v : variants) {
        std::printf("  %-44s %14s %12s", v.name, milliseconds(median(v.seconds)).c_str(),
                    milliseconds(smallest(v.seconds)).c_str());
        if (v.failures) std::printf("   (%d runs failed: %s)", v.failures, v.failure.c_str());
        std::printf("\n");
    }
    const double minimal = median(variants[0].seconds), agent = median(variants[1].seconds);
    const double overhead = median(variants[2].seconds) - agent;
    std::printf("\n");
    figureLine("launcher overhead (launcher+agent - agent)", milliseconds(overhead),
               variants[2].failures ? "(some launcher runs failed)" : "");
    figureLine("  the same against the minimal start", format("%.2f x", minimal > 0 ? overhead / minimal : 0), "");
    std::fflush(stdout);
    return 0;
}
