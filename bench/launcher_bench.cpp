// Benchmarks of the launcher, run under Wine by run-benchmarks (make bench).
// It prints figures with their goals beside them; a missed goal is marked
// MISSED, and the exit status stays 0: this is a report, not a test.
//
//   launcher_bench --launcher <exe> --agent <exe> --minimal <exe>
//                  --scratch <dir> [--runs <n>] [--input-runs <n>] [--memory-runs <n>]
//
// Paths may be given as Unix paths (/…), which Wine's drive Z: maps.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/child_process.hpp"
#include "bench/statistics.hpp"
#include "windows/handle.hpp"

namespace launcher::bench {

namespace {

constexpr const char* address = "https://idp.example.com/saml2/sso";

// The goals.
constexpr double overheadPerMinimalStart = 1.2; // the launcher's overhead against a minimal program's start
constexpr double largeInputTimeRatio = 9;       // the 64 MiB input time against the 8 MiB one
constexpr double bytesPerInputByte = 3;         // peak memory beyond the empty input's
constexpr std::uint64_t launcherSizeLimit = 256 * 1024;

struct Options {
    std::wstring launcher, agent, minimal, scratch;
    int runs = 30;
    int inputRuns = 5;
    int memoryRuns = 3;
};

std::wstring windowsPath(std::wstring path)
{
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool readOptions(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i], value = argv[i + 1];
        if (name == L"--launcher") options.launcher = windowsPath(value);
        else if (name == L"--agent") options.agent = windowsPath(value);
        else if (name == L"--minimal") options.minimal = windowsPath(value);
        else if (name == L"--scratch") options.scratch = windowsPath(value);
        else if (name == L"--runs") options.runs = std::max(1, _wtoi(value.c_str()));
        else if (name == L"--input-runs") options.inputRuns = std::max(1, _wtoi(value.c_str()));
        else if (name == L"--memory-runs") options.memoryRuns = std::max(1, _wtoi(value.c_str()));
        else return false;
    }
    return argc % 2 == 1 && !options.launcher.empty() && !options.agent.empty() && !options.minimal.empty() &&
           !options.scratch.empty();
}

// Wine's ntdll names its version; Windows' has no such export.
std::string wineVersion()
{
    using Version = const char*(__cdecl*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const FARPROC found = ntdll ? GetProcAddress(ntdll, "wine_get_version") : nullptr;
    if (!found) return "Windows (no Wine)";
    return std::string("Wine ") + reinterpret_cast<Version>(reinterpret_cast<void*>(found))();
}

std::string format(const char* pattern, double value)
{
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string milliseconds(double seconds) { return format("%.1f ms", seconds * 1000); }
std::string mebibytes(double bytes) { return format("%.1f MiB", bytes / (1024.0 * 1024.0)); }

const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

// One line of the summary under each table: the figure, its goal and
// whether it was met (an empty verdict for a figure shown for comparison).
void figureLine(const std::string& label, const std::string& value, const std::string& goal, const char* met)
{
    std::printf("  %-44s %14s   %-42s %s\n", label.c_str(), value.c_str(), goal.c_str(), met);
}

// The first line of what a child wrote to standard error, to show why a
// run did not end as it should; the launcher's date and time left out.
std::string firstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.size() > 20 && line[4] == '/' && line[13] == ':' && line[19] == ' ') line.erase(0, 20);
    return line;
}

// --- start and overhead ------------------------------------------------------

struct Variant {
    const char* name;
    ChildRun run;
    std::vector<double> seconds = {};
    int failures = 0;
    std::string failure = {};
};

void measureStarts(const Options& options, std::vector<Variant>& variants)
{
    const auto once = [&](Variant& v, bool counted) {
        const ChildOutcome outcome = runChild(v.run, options.scratch);
        if (!outcome.started || outcome.exitCode != 0) {
            ++v.failures;
            v.failure = outcome.started ? "exit status " + std::to_string(outcome.exitCode) + ": " +
                                              firstLine(outcome.errorOutput)
                                        : "could not start: error " + std::to_string(outcome.startError);
            return;
        }
        if (counted) v.seconds.push_back(outcome.seconds);
    };
    for (Variant& v : variants) once(v, false); // warm-up: Wine's caches, the file cache
    // Round by round, each variant once, so a slow phase of the machine
    // falls on all of them alike.
    for (int round = 0; round < options.runs; ++round)
        for (std::size_t i = 0; i < variants.size(); ++i) once(variants[(i + round) % variants.size()], true);
}

void reportStarts(const Options& options)
{
    const std::wstring addressW = widened(address);
    const std::wstring quotedAgent = L"\"" + options.agent + L"\"";
    const std::string line = std::string(address) + "\r\n";

    // The wrapper a user might write instead of the launcher: read a line,
    // start the agent with it.
    const std::wstring wrapper = options.scratch + L"\\wrapper.cmd";
    {
        const std::string script = "@echo off\r\nset /p address=\r\n\"" + narrow(options.agent) +
                                   "\" --idpUrl=%address%\r\nexit /b %errorlevel%\r\n";
        win::UniqueFile f(CreateFileW(wrapper.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        DWORD written = 0;
        if (f) WriteFile(f.get(), script.data(), DWORD(script.size()), &written, nullptr);
    }
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";

    std::vector<Variant> variants = {
        {"minimal program (exits at once)", {options.minimal, L"\"" + options.minimal + L"\"", line}},
        {"sample agent alone", {options.agent, quotedAgent + L" --idpUrl=" + addressW, line}},
        {"launcher + sample agent", {options.launcher, L"\"" + options.launcher + L"\"", line}},
        {".cmd wrapper (set /p) + sample agent", {cmd, L"cmd.exe /d /c \"" + wrapper + L"\"", line}},
    };
    measureStarts(options, variants);

    std::printf("Start and overhead (%d runs each, in rounds; medians)\n", options.runs);
    std::printf("  %-44s %14s %12s\n", "program", "median", "fastest");
    for (const Variant& v : variants) {
        std::printf("  %-44s %14s %12s", v.name, milliseconds(median(v.seconds)).c_str(),
                    milliseconds(smallest(v.seconds)).c_str());
        if (v.failures) std::printf("   (%d runs failed: %s)", v.failures, v.failure.c_str());
        std::printf("\n");
    }
    const double minimal = median(variants[0].seconds), agent = median(variants[1].seconds);
    const double launcherOverhead = median(variants[2].seconds) - agent;
    const double wrapperOverhead = median(variants[3].seconds) - agent;
    const double goal = overheadPerMinimalStart * minimal;
    std::printf("\n");
    figureLine("launcher overhead (launcher+agent - agent)", milliseconds(launcherOverhead),
               format("goal <= %.1f x minimal start = ", overheadPerMinimalStart) + milliseconds(goal),
               verdict(launcherOverhead <= goal && !variants[2].failures));
    figureLine("  the same against the minimal start", format("%.2f x", minimal > 0 ? launcherOverhead / minimal : 0),
               "", "");
    figureLine("wrapper overhead (wrapper+agent - agent)", milliseconds(wrapperOverhead), "for comparison", "");
    figureLine("  the same against the minimal start", format("%.2f x", minimal > 0 ? wrapperOverhead / minimal : 0),
               "", "");
}

// --- reading standard input --------------------------------------------------

struct InputSize {
    const char* name;
    std::size_t bytes;
    std::vector<double> seconds = {};
    std::uint64_t peakPagefile = 0, peakWorkingSet = 0; // the largest seen
    std::string ending = {};                            // how the last run ended
    std::string unexpected = {};                        // how a run ended that should not have
};

// An address-like text of exactly `bytes` bytes with nothing to trim or
// quote: too long for a command line, so the launcher reads all of it and
// then refuses the start (error 206) without starting the agent.
std::string inputOf(std::size_t bytes)
{
    static const std::string piece = "https://idp.example.com/saml2/sso?RelayState=";
    std::string text;
    text.reserve(bytes);
    while (text.size() < bytes) text.append(piece, 0, std::min(piece.size(), bytes - text.size()));
    return text;
}

void measureInput(const Options& options, InputSize& size)
{
    ChildRun run{options.launcher, L"\"" + options.launcher + L"\"", inputOf(size.bytes)};
    // The empty input starts the agent, which must end with 0; every other
    // one must end in the refusal of the long command line.
    const auto check = [&](const ChildOutcome& outcome) {
        const std::string ending = !outcome.started ? "not started: error " + std::to_string(outcome.startError)
                                                    : "exit " + std::to_string(outcome.exitCode) +
                                                          (outcome.errorOutput.empty() ? "" : ", ") +
                                                          firstLine(outcome.errorOutput);
        const bool expected = outcome.started && (size.bytes == 0 ? outcome.exitCode == 0
                                                                  : outcome.exitCode == 1 &&
                                                                        outcome.errorOutput.find("fork/exec") !=
                                                                            std::string::npos);
        size.ending = ending;
        if (!expected) size.unexpected = ending;
        return outcome.started;
    };
    for (int i = 0; i < options.inputRuns; ++i) {
        const ChildOutcome outcome = runChild(run, options.scratch);
        if (check(outcome)) size.seconds.push_back(outcome.seconds);
    }
    run.sampleMemory = true;
    for (int i = 0; i < options.memoryRuns; ++i) {
        const ChildOutcome outcome = runChild(run, options.scratch);
        if (check(outcome) && outcome.memoryKnown) {
            size.peakPagefile = std::max(size.peakPagefile, outcome.peakPagefileUsage);
            size.peakWorkingSet = std::max(size.peakWorkingSet, outcome.peakWorkingSet);
        }
    }
}

void reportInput(const Options& options)
{
    constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
    std::vector<InputSize> sizes = {
        {"empty", 0}, {"64 KiB", 64 * KiB}, {"1 MiB", 1 * MiB}, {"8 MiB", 8 * MiB}, {"64 MiB", 64 * MiB},
    };
    for (InputSize& size : sizes) measureInput(options, size);

    const InputSize& empty = sizes[0];
    // The 64 KiB input ends the same way as the large ones, after reading
    // next to nothing: what the large ones take beyond it is their input's.
    const double baseTime = median(sizes[1].seconds);
    const auto inputTime = [&](const InputSize& s) { return median(s.seconds) - baseTime; };
    const auto net = [&](std::uint64_t peak, std::uint64_t base) { return double(peak) - double(base); };

    std::printf("\nReading standard input through a pipe (times: medians of %d runs; memory: the largest peak of %d "
                "further runs)\n",
                options.inputRuns, options.memoryRuns);
    std::printf("  The empty input starts the agent; every other one is read whole and then refused as too long\n"
                "  a command line. Input time: the run time less the 64 KiB run's. Peak commit and peak w(orking)\n"
                "  set: PeakPagefileUsage and PeakWorkingSetSize; net: less the empty input's; B/B: net bytes per\n"
                "  input byte.\n\n");
    std::printf("  %-8s %11s %11s   %12s %11s %6s   %12s %11s %6s\n", "input", "run time", "input time",
                "peak commit", "net", "B/B", "peak w. set", "net", "B/B");
    for (const InputSize& s : sizes) {
        const bool large = s.bytes > 64 * KiB;
        std::printf("  %-8s %11s %11s   %12s %11s", s.name, milliseconds(median(s.seconds)).c_str(),
                    large ? milliseconds(inputTime(s)).c_str() : "", mebibytes(double(s.peakPagefile)).c_str(),
                    s.bytes ? mebibytes(net(s.peakPagefile, empty.peakPagefile)).c_str() : "");
        if (s.bytes) std::printf(" %6.2f", net(s.peakPagefile, empty.peakPagefile) / double(s.bytes));
        else std::printf(" %6s", "");
        std::printf("   %12s %11s", mebibytes(double(s.peakWorkingSet)).c_str(),
                    s.bytes ? mebibytes(net(s.peakWorkingSet, empty.peakWorkingSet)).c_str() : "");
        if (s.bytes) std::printf(" %6.2f", net(s.peakWorkingSet, empty.peakWorkingSet) / double(s.bytes));
        std::printf("\n");
    }
    std::printf("  The large inputs ended with: %s\n", sizes.back().ending.c_str());
    bool allAsExpected = true;
    for (const InputSize& s : sizes)
        if (!s.unexpected.empty()) {
            std::printf("  NOT AS EXPECTED: the %s input ended with: %s\n", s.name, s.unexpected.c_str());
            allAsExpected = false;
        }

    const double time8 = inputTime(sizes[3]), time64 = inputTime(sizes[4]);
    std::printf("\n");
    figureLine("64 MiB input time", milliseconds(time64),
               format("goal <= %.0f x 8 MiB input time = ", largeInputTimeRatio) +
                   milliseconds(largeInputTimeRatio * time8),
               verdict(allAsExpected && time64 <= largeInputTimeRatio * time8));
    for (const InputSize& s : sizes) {
        if (s.bytes < MiB) continue;
        const double commit = net(s.peakPagefile, empty.peakPagefile) / double(s.bytes);
        const double working = net(s.peakWorkingSet, empty.peakWorkingSet) / double(s.bytes);
        const bool known = s.peakWorkingSet && empty.peakWorkingSet;
        figureLine(std::string("memory, ") + s.name + " input (commit, w. set)",
                   format("%.2f", commit) + format(", %.2f B/B", working),
                   format("goal <= %.0f B/B for both", bytesPerInputByte),
                   known ? verdict(allAsExpected && commit <= bytesPerInputByte && working <= bytesPerInputByte)
                         : "MISSED (counters not readable)");
    }
}

// --- size ----------------------------------------------------------------------

void reportSize(const Options& options)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    std::printf("\nSize\n");
    if (!GetFileAttributesExW(options.launcher.c_str(), GetFileExInfoStandard, &data)) {
        std::printf("  launcher.exe: cannot be read (error %lu)\n", GetLastError());
        return;
    }
    const std::uint64_t size = std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    figureLine("launcher.exe", format("%.1f KiB", double(size) / 1024),
               format("goal <= %.0f KiB", double(launcherSizeLimit / 1024)) + " (" + std::to_string(size) + " bytes)",
               verdict(size <= launcherSizeLimit));
}

} // namespace

} // namespace launcher::bench

int wmain(int argc, wchar_t** argv)
{
    using namespace launcher::bench;
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: launcher_bench --launcher <exe> --agent <exe> --minimal <exe> --scratch <dir> "
                             "[--runs <n>] [--input-runs <n>] [--memory-runs <n>]\n");
        return 2;
    }
    for (const std::wstring* file : {&options.launcher, &options.agent, &options.minimal})
        if (GetFileAttributesW(file->c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "launcher_bench: %s is missing\n", narrow(*file).c_str());
            return 2;
        }
    CreateDirectoryW(options.scratch.c_str(), nullptr);

    std::printf("Launcher benchmarks, measured under %s\n", wineVersion().c_str());
    std::printf("  %s\n\n", narrow(options.launcher).c_str());
    reportStarts(options);
    reportInput(options);
    reportSize(options);
    std::fflush(stdout);
    return 0;
}
