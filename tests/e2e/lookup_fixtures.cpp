/*
 * Helpers for end-to-end tests of how the launcher finds its agent: starting it with a chosen
 * environment or command line, judging whether a run ended cleanly with an agent report or failed
 * with exactly one log line, and building paths of an exact length. Under Wine they also reach the
 * Unix side, converting paths both ways through kernel32's Wine exports and running sh scripts
 * whose end is signalled by a status file. runShell is the base on which SymbolicLink, OwnDrive
 * and startFromShell build, and the links they make are removed again when their objects go.
 */
#include "tests/e2e/lookup_fixtures.hpp"

#include <algorithm>
#include <stdexcept>

namespace launcher::e2e::lookup {

// Standard input is a pipe carrying one line, `address` followed by CR LF, and both outputs are
// piped; a nullopt environment keeps the driver's own.
Outcome start(const std::wstring& exe, const std::optional<std::vector<std::wstring>>& environment)
{
    Launch launch;
    launch.exe = exe;
    launch.pieces = {address + "\r\n"};
    launch.environment = environment;
    return run(launch);
}

namespace {

// One line for failure messages: the exit status, a timeout if there was one, and both outputs in
// brackets.
std::string describe(const Outcome& outcome)
{
    return "exit status " + std::to_string(outcome.exitCode) + (outcome.timedOut ? " (timed out)" : "") +
           ", stdout [" + outcome.out + "], stderr [" + outcome.err + "]";
}

} // namespace

::testing::AssertionResult ranAgent(const Outcome& outcome, testing::AgentReport& report)
{
    // A clean end means no timeout, status 0 and nothing at all on standard error; only then is
    // standard output parsed, and `report` is written only on success.
    if (outcome.timedOut || outcome.exitCode != 0 || !outcome.err.empty())
        return ::testing::AssertionFailure() << "the agent did not run to a clean end: " << describe(outcome);
    const auto parsed = testing::parseAgentReport(outcome.out);
    if (!parsed) return ::testing::AssertionFailure() << "no agent report: " << describe(outcome);
    report = *parsed;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult failedWith(const Outcome& outcome, const std::string& message)
{
    // A failing run must end with status 1 and write nothing to standard output; checkLogLine then
    // requires standard error to be that one message, stamped with a time inside the run.
    if (outcome.timedOut || outcome.exitCode != 1 || !outcome.out.empty())
        return ::testing::AssertionFailure() << "expected exit status 1 and no output: " << describe(outcome);
    const std::string problem = checkLogLine(outcome, message);
    if (!problem.empty()) return ::testing::AssertionFailure() << problem;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult failedWithMessageStarting(const Outcome& outcome, const std::string& head)
{
    // For messages whose tail varies (a system text, say), only the beginning is given.
    const std::size_t headerLength = 20; // "YYYY/MM/DD HH:MM:SS "
    // Room for the header, the head, at least one more character and the final line feed, so for a
    // head "x" standard error needs at least 22 bytes.
    if (outcome.err.size() < headerLength + head.size() + 1 || outcome.err.back() != '\n')
        return ::testing::AssertionFailure() << "no whole log line: " << describe(outcome);
    // The message is what lies between the 20-character header and the final line feed.
    const std::string message = outcome.err.substr(headerLength, outcome.err.size() - headerLength - 1);
    // The message must go strictly beyond the head and hold no line feed of its own, so it is a
    // single line.
    if (message.compare(0, head.size(), head) != 0 || message.size() == head.size() ||
        message.find('\n') != std::string::npos)
        return ::testing::AssertionFailure() << "message [" << message << "] does not go on from [" << head << "]";
    // The message found is checked again in full, so status, empty output and the header's form
    // and time are all tested.
    return failedWith(outcome, message);
}

// Here argument zero is exactly as the test writes it, and the environment is exactly the given
// entries; standard input and standard error go to the null device.
Outcome startAs(const std::wstring& application, const std::wstring& commandLine,
                const std::vector<std::wstring>& environment)
{
    Launch launch;
    launch.exe = application;
    launch.commandLine = commandLine;
    launch.input = Source::nul;
    launch.error = Sink::nul;
    launch.environment = environment;
    return run(launch);
}

// Doubles each backslash, so C:\a becomes C:\\a; any character above 0x7F is refused.
std::string doubledBackslashes(const std::wstring& asciiText)
{
    std::string out;
    for (const wchar_t c : asciiText) {
        if (c > 0x7F) throw std::invalid_argument("doubledBackslashes takes ASCII text only");
        if (c == L'\\') out += '\\';
        out += static_cast<char>(c);
    }
    return out;
}

// environmentWith compares names without regard to case, so every PATHEXT is removed first;
// nullopt leaves it unset, while an empty value sets it to nothing.
std::vector<std::wstring> environmentWithPathext(const std::optional<std::wstring>& value)
{
    std::vector<std::wstring> entries = environmentWith({L"PATHEXT="});
    if (value) entries.push_back(L"PATHEXT=" + *value);
    return entries;
}

// The path is passed as it is, without the verbatim prefix; a path that is found is an error of
// the test itself, thrown as logic_error.
DWORD findFirstFileCode(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(path.c_str(), &found);
    // Taken at once, before FindClose or anything else can change the thread's last error.
    const DWORD code = GetLastError();
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        throw std::logic_error("FindFirstFileW found " + utf8(path));
    }
    return code;
}

// Started suspended, so that a start that succeeds runs none of the program's code before it is
// terminated and reported as logic_error.
DWORD createProcessCode(const std::wstring& path)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + path + L"\"";
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                       &startup, &info)) {
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        throw std::logic_error("CreateProcessW started " + utf8(path));
    }
    return GetLastError();
}

std::wstring verbatim(const std::wstring& path)
{
    if (path.size() > 2 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

// Creates a chain of new directories below base so that the result, a backslash and leafName
// together come to exactly `length` characters; `wanted` is the result's own length.
std::wstring directoryForLength(const std::wstring& base, std::size_t length, const std::wstring& leafName)
{
    const std::size_t wanted = length - 1 - leafName.size();
    // Exactly one character beyond base would be a separator with an empty name, which cannot be
    // created.
    if (length < base.size() + 1 + leafName.size() || wanted == base.size() + 1)
        throw std::invalid_argument("no directory below " + utf8(base) + " gives length " + std::to_string(length));
    std::wstring dir = base;
    // Each level adds a separator and up to 100 letters, and the letter changes from level to
    // level, wrapping after z.
    for (wchar_t letter = L'a'; dir.size() < wanted; letter = letter == L'z' ? L'a' : letter + 1) {
        const std::size_t room = wanted - dir.size();
        std::size_t n = std::min<std::size_t>(100, room - 1);
        // Example: room 102 would take 100 letters and leave 1, so 99 are taken, leaving 2, which
        // the next level fills with a separator and one letter.
        if (room - 1 - n == 1) --n; // a separator alone can't make up the rest
        dir += L"\\" + std::wstring(n, letter);
        if (!CreateDirectoryW(verbatim(dir).c_str(), nullptr))
            throw std::runtime_error("CreateDirectoryW failed with " + std::to_string(GetLastError()));
    }
    return dir;
}

// --- the Unix side of Wine ----------------------------------------------------------

namespace {

// The export exists only under Wine, so its absence is reported as such; the cast goes through
// void* to reach the wanted function type.
template <class Function>
Function wineFunction(const char* name)
{
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
    if (!found) throw std::runtime_error(std::string("not running under Wine: no ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

// Looked up once; the returned name lies on the process heap and is freed once copied.
std::wstring dosPath(const std::string& unix)
{
    using Function = WCHAR*(CDECL*)(LPCSTR);
    static const Function toDos = wineFunction<Function>("wine_get_dos_file_name");
    WCHAR* name = toDos(unix.c_str());
    if (!name) throw std::runtime_error("no Windows name for " + unix);
    std::wstring out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// The prefix's directory of drive links (where c: and z: lie).
std::string dosDevices()
{
    // From a Unix name such as /home/u/.wine/dosdevices/c: this keeps /home/u/.wine/dosdevices, 11
    // characters past the match and with no slash at the end.
    const std::string c = unixPath(L"C:\\");
    const std::size_t at = c.rfind("/dosdevices/");
    if (at == std::string::npos) throw std::runtime_error("no dosdevices in " + c);
    return c.substr(0, at + 11);
}

} // namespace

std::string unixPath(const std::wstring& windowsPath)
{
    using Function = char*(CDECL*)(LPCWSTR);
    // As in dosPath: looked up once, with the heap buffer freed after copying.
    static const Function toUnix = wineFunction<Function>("wine_get_unix_file_name");
    char* name = toUnix(windowsPath.c_str());
    if (!name) throw std::runtime_error("no Unix name for " + utf8(windowsPath));
    std::string out = name;
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Each single quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Gives the script's exit status and its combined output, waiting about two minutes at most.
ShellResult runShell(const std::string& script)
{
    TempDir scratch(L"sh");
    const std::wstring status = scratch / L"status";
    writeFile(scratch / L"body.sh", script);
    // The status file appears whole (renamed into place) only after the
    // script has ended.
    const std::string wrapper = "exec </dev/null >/dev/null 2>&1\n"
                                "sh " + shellQuoted(unixPath(scratch / L"body.sh")) + " >" +
                                shellQuoted(unixPath(scratch / L"output")) + " 2>&1\n" +
                                "echo $? >" + shellQuoted(unixPath(scratch / L"status.part")) + "\n" +
                                "mv " + shellQuoted(unixPath(scratch / L"status.part")) + " " +
                                shellQuoted(unixPath(status)) + "\n";
    writeFile(scratch / L"run.sh", wrapper);

    // The Unix shell is started by its Windows name, while its command line carries the Unix name
    // of the wrapper.
    const std::wstring sh = dosPath("/bin/sh");
    std::wstring commandLine = L"/bin/sh \"" + wide(unixPath(scratch / L"run.sh")) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(sh.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        throw std::runtime_error("CreateProcessW /bin/sh failed with " + std::to_string(GetLastError()));
    // A Unix process comes without handles; the status file says when it is done.
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    // Polled every 10 ms; the file exists only after the rename, once the status is whole.
    for (int waited = 0; GetFileAttributesW(status.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 10) {
        if (waited > 120000) throw std::runtime_error("the shell script did not end:\n" + script);
        Sleep(10);
    }
    ShellResult result;
    // The file holds the status in decimal and a line feed, which stoi reads.
    result.status = std::stoi(readFile(status));
    result.output = readFile(scratch / L"output");
    return result;
}

namespace {

// The entry does not exist yet, so only its parent directory is converted, and the last element is
// added as UTF-8.
std::string unixPathOfNewEntry(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    return unixPath(path.substr(0, slash)) + "/" + utf8(path.substr(slash + 1));
}

} // namespace

SymbolicLink::SymbolicLink(const std::wstring& link, const std::string& unixTarget) : link_(unixPathOfNewEntry(link))
{
    // The -- keeps a name that begins with a dash from being read as an option.
    const ShellResult made = runShell("ln -s -- " + shellQuoted(unixTarget) + " " + shellQuoted(link_) + "\n");
    if (made.status != 0) throw std::runtime_error("ln -s failed: " + made.output);
}

// Any failure of the removal is ignored.
SymbolicLink::~SymbolicLink() { runShell("rm -f -- " + shellQuoted(link_) + "\n"); }

// drive_ becomes the upper-case form, such as M:, of the first letter from m to y whose link could
// be made.
OwnDrive::OwnDrive(const std::wstring& directory)
{
    const std::string devices = dosDevices();
    // A letter left behind by a test that never ended points into a
    // temporary directory that is gone; such letters are taken back first.
    // ln -n fails on a name that is there already, link or not, so two
    // tests never get the same letter.
    const ShellResult made = runShell("for letter in m n o p q r s t u v w x y; do\n"
                                      "  old=" + shellQuoted(devices) + "/$letter:\n"
                                      "  if [ -L \"$old\" ] && [ ! -e \"$old\" ]; then\n"
                                      "    case $(readlink \"$old\") in */launcher-e2e-*) rm -f \"$old\" ;; esac\n"
                                      "  fi\n"
                                      "done\n"
                                      "for letter in m n o p q r s t u v w x y; do\n"
                                      "  if ln -sn -- " + shellQuoted(unixPath(directory)) + " " +
                                      shellQuoted(devices) + "/$letter: 2>/dev/null; then echo $letter; exit 0; fi\n"
                                      "done\n"
                                      "exit 1\n");
    if (made.status != 0 || made.output.empty()) throw std::runtime_error("no free drive letter: " + made.output);
    // The script echoes the letter it took, so the first byte of its output is that letter.
    const char letter = made.output[0];
    link_ = devices + "/" + letter + ":";
    // Lower-case letter to upper-case drive name.
    drive_ = std::wstring(1, static_cast<wchar_t>(letter - 'a' + 'A')) + L":";
}

OwnDrive::~OwnDrive() { runShell("rm -f -- " + shellQuoted(link_) + "\n"); }

// Starts exe through wine from a Unix shell in the same prefix, with standard input from /dev/null
// and both outputs in files; since the shell execs wine, its status is wine's.
Outcome startFromShell(const std::wstring& exe)
{
    TempDir scratch(L"shell");
    const std::string devices = dosDevices();
    // The prefix is the directory above dosdevices.
    const std::string prefix = devices.substr(0, devices.rfind('/'));
    const std::string script = "export WINEPREFIX=" + shellQuoted(prefix) +
                               " WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d LANG=C.UTF-8 LC_ALL=C.UTF-8\n"
                               "exec wine " + shellQuoted(unixPath(exe)) + " </dev/null >" +
                               shellQuoted(unixPath(scratch / L"out")) + " 2>" +
                               shellQuoted(unixPath(scratch / L"err")) + "\n";
    Outcome outcome;
    GetLocalTime(&outcome.startedLocal);
    const ShellResult result = runShell(script);
    GetLocalTime(&outcome.endedLocal);
    outcome.exitCode = static_cast<DWORD>(result.status);
    outcome.out = readFile(scratch / L"out");
    outcome.err = readFile(scratch / L"err");
    // Anything the shell itself wrote goes in front of the error output, in brackets, so that an
    // exact log-line check fails instead of missing it.
    if (!result.output.empty()) outcome.err = "[shell: " + result.output + "]" + outcome.err;
    return outcome;
}

} // namespace launcher::e2e::lookup
