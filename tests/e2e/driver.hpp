#pragma once
// Starting the real launcher.exe as a caller would: with exactly the
// standard handles, environment and working directory a test chooses, and
// collecting what it writes and how it ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "windows/windows_api.hpp"
#include "tests/support/windows_text.hpp"

namespace launcher::e2e {

// --- text --------------------------------------------------------------------
using testing::utf8;
using testing::wide;

// --- the programs under test -----------------------------------------------
// The directory the build put launcher.exe and morvu-saml.exe in (from the
// LAUNCHER_BIN_DIR variable, a Unix or Windows path).
std::wstring binDir();
std::wstring builtLauncher();
std::wstring builtAgent();

// A new, empty directory for one test, removed with everything in it when
// the object goes. `name` becomes part of its last element, so a test can
// ask for a blank, a trailing dot or any other character there.
class TempDir {
public:
    explicit TempDir(const std::wstring& name = L"t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& child) const { return path_ + L"\\" + child; }

private:
    std::wstring path_;
};

void copyFile(const std::wstring& from, const std::wstring& to);
void writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);
void makeDirectory(const std::wstring& path);
bool fileExists(const std::wstring& path);
// Everything below a path, then the path itself.
void removeTree(const std::wstring& path);

// A directory holding launcher.exe, and the sample agent unless told not to.
struct Installation {
    explicit Installation(const std::wstring& dirName = L"inst", bool withAgent = true);
    TempDir dir;
    std::wstring launcher;
    std::wstring agent; // where the agent lies (or would lie)
};

// --- one start -----------------------------------------------------------------
enum class Source { pipe, file, nul, zero, invalid };
// shared (for standard error only): the very handle given for standard
// output, so that the order of everything both streams carry is kept.
enum class Sink { pipe, file, nul, zero, invalid, shared };

struct Launch {
    std::wstring exe;
    // standard input: pipe (the pieces written one by one, then closed),
    // file (a file holding the pieces' bytes), the null device, handle 0 or
    // INVALID_HANDLE_VALUE
    Source input = Source::pipe;
    std::vector<std::string> pieces;
    std::size_t rounds = 1; // the pieces are given this many times over, for large inputs
    Sink output = Sink::pipe;
    Sink error = Sink::pipe;
    // nullopt: the driver's own environment; otherwise exactly these
    // entries (an empty list gives an empty block)
    std::optional<std::vector<std::wstring>> environment;
    std::wstring workingDirectory; // empty: the driver's
    std::wstring arguments;        // after the program's quoted path
    // The whole command line, argument zero included, for a start that must
    // name the program otherwise than by its quoted path; empty: the quoted
    // path and `arguments`.
    std::wstring commandLine;
    DWORD timeoutMs = 60000;
    DWORD pieceGapMs = 20;  // pause after each piece written to the pipe
    DWORD holdOpenMs = 0;   // how long the pipe stays open after the last piece
};

struct Outcome {
    DWORD exitCode = 0;
    std::string out; // what reached standard output (pipe or file)
    std::string err; // what reached standard error (pipe or file)
    bool timedOut = false; // ended by the driver after timeoutMs, with all it started
    SYSTEMTIME startedLocal{}; // local time just before the start
    SYSTEMTIME endedLocal{};   // and just after the end
    // For a pipe as standard input: how many pieces (over all rounds) the
    // pipe took whole, and whether the driver had begun to close the pipe
    // before the launcher ended (so the launcher cannot have ended before
    // the end of its input).
    std::size_t piecesAccepted = 0;
    bool inputClosedBeforeEnd = false;
};

Outcome run(const Launch& launch);

// The driver's environment with these entries set (NAME=value) or removed
// (NAME= with nothing after the "=" removes NAME).
std::vector<std::wstring> environmentWith(const std::vector<std::wstring>& changes);

// --- expectations --------------------------------------------------------------
// The system's text for a code as the launcher must show it: English (United
// States) if the system has it, else its own language; the CR LF at the end
// removed.
std::string systemMessage(DWORD code);

// Checks that `err` is exactly one log line, "YYYY/MM/DD HH:MM:SS " and the
// message and a line feed, whose time lies between the outcome's start and
// end (local time, to the second). Gives a description of what is wrong, or
// an empty string.
std::string checkLogLine(const Outcome& outcome, const std::string& message);

// The path of the agent quoted as the launcher quotes names in messages,
// for plain paths (printable characters only): backslashes and quotes
// escaped, in double quotes.
std::string quotedPlainPath(const std::wstring& path);

} // namespace launcher::e2e
