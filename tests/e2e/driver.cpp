#include "tests/e2e/driver.hpp"

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.hpp"

namespace launcher::e2e {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + " failed with " + std::to_string(GetLastError()));
}

std::wstring variable(const wchar_t* name)
{
    std::wstring value(32767, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(n < value.size() ? n : 0);
    return value;
}

// The form in which the file calls take a path as it is: without it,
// Windows drops trailing blanks and dots from names, so a test directory
// named "x " would silently become "x". Relative paths stay as they are.
std::wstring asIs(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

} // namespace

std::wstring binDir()
{
    std::wstring dir = variable(L"LAUNCHER_BIN_DIR");
    if (dir.empty()) throw std::runtime_error("LAUNCHER_BIN_DIR is not set");
    if (dir[0] == L'/') dir = L"Z:" + dir; // Wine's drive for the Unix root
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    while (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
    return dir;
}

std::wstring builtLauncher() { return binDir() + L"\\launcher.exe"; }
std::wstring builtAgent() { return binDir() + L"\\morvu-saml.exe"; }

TempDir::TempDir(const std::wstring& name)
{
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0) fail("GetTempPathW");
    std::wstring root(base, n);
    if (root.back() == L'\\') root.pop_back();
    // One directory per test process, so parallel test processes never meet.
    root += L"\\launcher-e2e-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(asIs(root).c_str(), nullptr);
    path_ = root + L"\\" + std::to_wstring(++counter) + L"-" + name;
    if (!CreateDirectoryW(asIs(path_).c_str(), nullptr)) fail("CreateDirectoryW " + utf8(path_));
}

TempDir::~TempDir()
{
    removeTree(path_);
    // the process's own directory goes with its last test directory
    RemoveDirectoryW(asIs(path_.substr(0, path_.rfind(L'\\'))).c_str());
}

void copyFile(const std::wstring& from, const std::wstring& to)
{
    if (!CopyFileW(asIs(from).c_str(), asIs(to).c_str(), FALSE)) fail("CopyFileW " + utf8(from) + " -> " + utf8(to));
}

void writeFile(const std::wstring& path, const std::string& bytes)
{
    const HANDLE f = CreateFileW(asIs(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) fail("CreateFileW " + utf8(path));
    DWORD written = 0;
    const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    if (!ok || written != bytes.size()) fail("WriteFile " + utf8(path));
}

std::string readFile(const std::wstring& path)
{
    const HANDLE f = CreateFileW(asIs(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) fail("CreateFileW " + utf8(path));
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(f);
    return bytes;
}

void makeDirectory(const std::wstring& path)
{
    if (!CreateDirectoryW(asIs(path).c_str(), nullptr)) fail("CreateDirectoryW " + utf8(path));
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(asIs(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void removeTree(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(asIs(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW(asIs(path + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") removeTree(path + L"\\" + name);
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(asIs(path).c_str());
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(asIs(path).c_str());
    } else {
        SetFileAttributesW(asIs(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(asIs(path).c_str());
    }
}

Installation::Installation(const std::wstring& dirName, bool withAgent)
    : dir(dirName), launcher(dir / L"launcher.exe"), agent(dir / L"morvu-saml.exe")
{
    copyFile(builtLauncher(), launcher);
    if (withAgent) copyFile(builtAgent(), agent);
}

namespace {

// A handle owned for the length of one start.
struct Owned {
    HANDLE h = nullptr;
    Owned() = default;
    explicit Owned(HANDLE handle) : h(handle) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { close(); }
    void close()
    {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
};

void makePipe(Owned& read, Owned& write, bool childReads)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    if (!CreatePipe(&read.h, &write.h, &sa, 0)) fail("CreatePipe");
    // Only the child's end is inherited: a child holding the other end too
    // would keep the pipe open for ever.
    SetHandleInformation(childReads ? read.h : write.h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

HANDLE openNul(DWORD access)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    const HANDLE h = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail("CreateFileW NUL");
    return h;
}

std::wstring scratchFile(const TempDir& dir, const wchar_t* name) { return dir / name; }

HANDLE createScratch(const std::wstring& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    const HANDLE h = CreateFileW(asIs(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail("CreateFileW " + utf8(path));
    return h;
}

// The child's end of an output stream, and how the driver collects it.
struct Collector {
    Owned childEnd;
    Owned readEnd;
    std::wstring file;
    std::string bytes;
    std::thread reader;

    Collector() = default;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;
    // A run that throws before finish() (a start that failed) would leave
    // the reader joinable, and its destruction would end the test program:
    // with the driver's end of the pipe closed the reader ends, and is joined.
    ~Collector()
    {
        childEnd.close();
        if (reader.joinable()) reader.join();
    }

    void start(Sink sink, const TempDir& scratch, const wchar_t* name)
    {
        switch (sink) {
        case Sink::pipe:
            makePipe(readEnd, childEnd, false);
            reader = std::thread([this] {
                char buffer[65536];
                DWORD n = 0;
                while (ReadFile(readEnd.h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
            });
            break;
        case Sink::file:
            file = scratchFile(scratch, name);
            childEnd.h = createScratch(file, GENERIC_WRITE, CREATE_ALWAYS);
            break;
        case Sink::nul: childEnd.h = openNul(GENERIC_WRITE); break;
        case Sink::zero: childEnd.h = nullptr; break;
        case Sink::invalid: childEnd.h = INVALID_HANDLE_VALUE; break;
        case Sink::shared: break; // the caller hands over the output's handle
        }
    }

    void finish()
    {
        childEnd.close();
        if (reader.joinable()) reader.join();
        if (!file.empty()) bytes = readFile(file);
    }
};

} // namespace

std::vector<std::wstring> environmentWith(const std::vector<std::wstring>& changes)
{
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* e = block; *e; e += wcslen(e) + 1) entries.emplace_back(e);
    FreeEnvironmentStringsW(block);
    const auto nameOf = [](const std::wstring& entry) {
        std::wstring name = entry.substr(0, entry.find(L'=', 1));
        for (wchar_t& c : name) c = static_cast<wchar_t>(towlower(c));
        return name;
    };
    for (const std::wstring& change : changes) {
        const std::wstring name = nameOf(change);
        std::erase_if(entries, [&](const std::wstring& e) { return nameOf(e) == name; });
        if (change.size() > change.find(L'=', 1) + 1) entries.push_back(change);
    }
    return entries;
}

Outcome run(const Launch& launch)
{
    TempDir scratch(L"io");
    Outcome outcome;

    Owned childIn, inWrite;
    switch (launch.input) {
    case Source::pipe: makePipe(childIn, inWrite, true); break;
    case Source::file: {
        const std::wstring path = scratchFile(scratch, L"stdin.bin");
        std::string inputBytes;
        for (const std::string& piece : launch.pieces) inputBytes += piece;
        {
            Owned file(createScratch(path, GENERIC_WRITE, CREATE_ALWAYS));
            for (std::size_t round = 0; round < launch.rounds; ++round) {
                DWORD written = 0;
                if (!WriteFile(file.h, inputBytes.data(), static_cast<DWORD>(inputBytes.size()), &written, nullptr) ||
                    written != inputBytes.size())
                    fail("WriteFile " + utf8(path));
            }
        }
        childIn.h = createScratch(path, GENERIC_READ, OPEN_EXISTING);
        break;
    }
    case Source::nul: childIn.h = openNul(GENERIC_READ); break;
    case Source::zero: childIn.h = nullptr; break;
    case Source::invalid: childIn.h = INVALID_HANDLE_VALUE; break;
    }

    Collector out, err;
    out.start(launch.output, scratch, L"stdout.bin");
    err.start(launch.error, scratch, L"stderr.bin");

    testing::ChildStart start;
    start.application = launch.exe;
    start.commandLine = launch.commandLine;
    if (start.commandLine.empty()) {
        start.commandLine = L"\"" + launch.exe + L"\"";
        if (!launch.arguments.empty()) start.commandLine += L" " + launch.arguments;
    }
    start.input = childIn.h;
    start.output = out.childEnd.h;
    start.error = launch.error == Sink::shared ? out.childEnd.h : err.childEnd.h;
    start.environment = launch.environment;
    start.workingDirectory = launch.workingDirectory;
    // The launcher and whatever it starts run in a job of their own, so that
    // a run that times out ends as a whole: an agent left running would keep
    // the output pipes open and the collectors waiting for ever.
    start.ownJob = true;

    GetLocalTime(&outcome.startedLocal);
    testing::ChildProcess child(start);
    if (!child.started())
        throw std::runtime_error("CreateProcessW " + utf8(launch.exe) + " failed with " +
                                 std::to_string(child.startError()));
    // The driver keeps none of the child's ends, or a pipe would never end.
    childIn.close();

    // The writer alone closes its end. A launcher that ends early closes the
    // read end with it, which fails a write that is under way; `ended` stops
    // the pieces and the pause that would follow.
    std::thread writer;
    std::atomic<bool> closing{false}, ended{false};
    std::atomic<std::size_t> accepted{0};
    if (launch.input == Source::pipe) {
        writer = std::thread([&] {
            const auto pause = [&](DWORD ms) {
                for (DWORD waited = 0; waited < ms && !ended; waited += 5) Sleep(5);
            };
            const auto finish = [&] {
                pause(launch.holdOpenMs);
                closing = true; // before the close, so no end of input can come before it
                inWrite.close();
            };
            for (std::size_t round = 0; round < launch.rounds && !ended; ++round) {
                for (const std::string& piece : launch.pieces) {
                    if (ended) break;
                    DWORD written = 0;
                    if (!piece.empty() &&
                        !WriteFile(inWrite.h, piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr))
                        return finish();
                    if (written == piece.size()) ++accepted;
                    pause(launch.pieceGapMs); // so that each piece arrives as a read of its own
                }
            }
            finish();
        });
    }

    if (!child.wait(launch.timeoutMs)) {
        outcome.timedOut = true;
        child.terminate(0xDEAD);
    }
    outcome.inputClosedBeforeEnd = closing;
    ended = true;
    GetLocalTime(&outcome.endedLocal);
    outcome.exitCode = child.exitCode();
    if (writer.joinable()) writer.join();
    outcome.piecesAccepted = accepted;
    out.finish();
    err.finish();
    outcome.out = std::move(out.bytes);
    outcome.err = std::move(err.bytes);
    return outcome;
}

std::string systemMessage(DWORD code)
{
    return testing::systemText(code).value_or("winapi error #" + std::to_string(static_cast<std::int32_t>(code)));
}

namespace {

long long secondsOf(const SYSTEMTIME& t)
{
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    return static_cast<long long>((ULONGLONG(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 10000000ULL);
}

bool digits(const std::string& s, std::size_t at, std::size_t n)
{
    for (std::size_t i = at; i < at + n; ++i)
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace

std::string checkLogLine(const Outcome& outcome, const std::string& message)
{
    const std::string& e = outcome.err;
    // YYYY/MM/DD HH:MM:SS and a blank
    if (e.size() < 20 || !digits(e, 0, 4) || e[4] != '/' || !digits(e, 5, 2) || e[7] != '/' || !digits(e, 8, 2) ||
        e[10] != ' ' || !digits(e, 11, 2) || e[13] != ':' || !digits(e, 14, 2) || e[16] != ':' || !digits(e, 17, 2) ||
        e[19] != ' ')
        return "no log-line header in: [" + e + "]";
    const std::string expectedTail = message + (message.empty() || message.back() != '\n' ? "\n" : "");
    if (e.substr(20) != expectedTail) return "message is [" + e.substr(20) + "], expected [" + expectedTail + "]";
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(std::stoi(e.substr(0, 4)));
    t.wMonth = static_cast<WORD>(std::stoi(e.substr(5, 2)));
    t.wDay = static_cast<WORD>(std::stoi(e.substr(8, 2)));
    t.wHour = static_cast<WORD>(std::stoi(e.substr(11, 2)));
    t.wMinute = static_cast<WORD>(std::stoi(e.substr(14, 2)));
    t.wSecond = static_cast<WORD>(std::stoi(e.substr(17, 2)));
    const long long at = secondsOf(t);
    if (at < secondsOf(outcome.startedLocal) || at > secondsOf(outcome.endedLocal))
        return "log time " + e.substr(0, 19) + " lies outside the run";
    return "";
}

std::string quotedPlainPath(const std::wstring& path)
{
    std::string out = "\"";
    for (const char c : utf8(path)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace launcher::e2e
