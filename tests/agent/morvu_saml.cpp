// A stand-in for the SAML agent, for `make run` and the tests. It reports on
// its standard output what it received, one item a line:
//
//   command-line: <the raw command line>
//   argc: <n>
//   argv[<i>]: <argument i as the C runtime splits the command line>
//   stdin: at-end | data | error <code>
//   stdin-kind: / stdout-kind: / stderr-kind: null | console | pipe | disk | none | other
//   cwd: <working directory>
//   module: <its own path>
//   env: <entry>            (one line per entry, in the block's order)
//   end
//
// Values are UTF-8 with "\" written as "\\" and every byte below 0x20 and
// 0x7F as \xHH, so each item stays on its line. It writes a line to its
// standard error, then ends. Ctrl+C or Ctrl+Break at its console ends it
// with STATUS_CONTROL_C_EXIT, as Windows ends a console program that has no
// handler of its own (Wine would end it with 0). Its environment steers it:
//   MORVU_SAMPLE_REPORT=<file>   also write the report to this file
//   MORVU_SAMPLE_SLEEP_MS=<n>    wait this long before ending
//   MORVU_SAMPLE_EXIT=<n>        end with this exit code (decimal or 0x…)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text, int length = -1)
{
    if (length == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back(); // the closing zero
    return out;
}

std::string escaped(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7F) out += {'\\', 'x', hex[c >> 4], hex[c & 15]};
        else out += ch;
    }
    return out;
}

std::string kindOf(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return "none";
    DWORD mode;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK: return "disk";
    case FILE_TYPE_PIPE: return "pipe";
    case FILE_TYPE_CHAR: return GetConsoleMode(h, &mode) ? "console" : "null"; // the only other character device met here
    default: return "other";
    }
}

std::string stdinState()
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    char byte;
    DWORD n = 0;
    if (ReadFile(in, &byte, 1, &n, nullptr)) return n == 0 ? "at-end" : "data";
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE) return "at-end";
    return "error " + std::to_string(code);
}

std::string variable(const wchar_t* name)
{
    wchar_t buffer[1024];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? utf8(buffer, static_cast<int>(n)) : std::string();
}

void writeAll(HANDLE h, const std::string& bytes)
{
    DWORD written = 0;
    for (std::size_t done = 0; done < bytes.size(); done += written)
        if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr)) return;
}

BOOL WINAPI endAsWindowsWould(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetConsoleCtrlHandler(endAsWindowsWould, TRUE);
    std::string report = "command-line: " + escaped(utf8(GetCommandLineW())) + "\n";
    report += "argc: " + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) report += "argv[" + std::to_string(i) + "]: " + escaped(utf8(argv[i])) + "\n";
    report += "stdin: " + stdinState() + "\n";
    report += "stdin-kind: " + kindOf(GetStdHandle(STD_INPUT_HANDLE)) + "\n";
    report += "stdout-kind: " + kindOf(GetStdHandle(STD_OUTPUT_HANDLE)) + "\n";
    report += "stderr-kind: " + kindOf(GetStdHandle(STD_ERROR_HANDLE)) + "\n";
    wchar_t path[32768];
    DWORD n = GetCurrentDirectoryW(32768, path);
    report += "cwd: " + escaped(utf8(path, static_cast<int>(n))) + "\n";
    n = GetModuleFileNameW(nullptr, path, 32768);
    report += "module: " + escaped(utf8(path, static_cast<int>(n))) + "\n";
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
            report += "env: " + escaped(utf8(entry)) + "\n";
        FreeEnvironmentStringsW(block);
    }
    report += "end\n";

    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), report);
    const std::string reportFile = variable(L"MORVU_SAMPLE_REPORT");
    if (!reportFile.empty()) {
        std::wstring wide(reportFile.size(), L'\0');
        wide.resize(MultiByteToWideChar(CP_UTF8, 0, reportFile.data(), static_cast<int>(reportFile.size()),
                                        wide.data(), static_cast<int>(wide.size())));
        const HANDLE f = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            writeAll(f, report);
            CloseHandle(f);
        }
    }
    writeAll(GetStdHandle(STD_ERROR_HANDLE), "morvu-saml sample agent: this line goes to standard error\n");

    const std::string sleep = variable(L"MORVU_SAMPLE_SLEEP_MS");
    if (!sleep.empty()) Sleep(static_cast<DWORD>(std::strtoul(sleep.c_str(), nullptr, 0)));
    const std::string exitCode = variable(L"MORVU_SAMPLE_EXIT");
    ExitProcess(exitCode.empty() ? 0 : static_cast<UINT>(std::strtoul(exitCode.c_str(), nullptr, 0)));
}
