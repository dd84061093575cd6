#include "windows/process_start.hpp"

#include <array>

#include "core/agent/command_line.hpp"
#include "core/agent/environment.hpp"
#include "core/agent/start_refusal.hpp"
#include "core/scope_exit.hpp"
#include "core/text/utf16.hpp"
#include "windows/exclusive_lock.hpp"
#include "windows/last_error.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

namespace {

// Held from the first handle copy until the copies are closed again: every
// process started meanwhile with inheritance on would receive the copies
// too. The launcher starts one process from one thread, so it is never
// waited for; it keeps the rule true wherever a start is called from.
SRWLOCK processStartLock = SRWLOCK_INIT;

Error forkExecError(const Command& command, const Error& cause)
{
    return Error::operation("fork/exec", command.path, cause);
}

Result<UniqueFile> openNullDevice(DWORD access)
{
    const auto [h, code] = callWithLastError([&] {
        return calls().CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (h == INVALID_HANDLE_VALUE) return Error::operation("open", "NUL", Error::systemCode(code));
    return UniqueFile(h);
}

// The launcher's environment as it is now; an empty list when the system
// gives none.
std::vector<std::string> currentEnvironment()
{
    wchar_t* block = calls().GetEnvironmentStringsW();
    if (!block) return {};
    // The block ends with an empty entry: two zero units in a row.
    std::size_t length = 0;
    while (block[length] != 0) length += asUnits(block + length).size() + 1;
    std::vector<std::string> entries = environmentEntries(asUnits(block, length));
    calls().FreeEnvironmentStringsW(block);
    return entries;
}

// The inheritable copies of the child's standard handles, closed in the
// reverse order of their making (standard error first) when this goes.
class HandleCopies {
public:
    HandleCopies() = default;
    HandleCopies(const HandleCopies&) = delete;
    HandleCopies& operator=(const HandleCopies&) = delete;
    ~HandleCopies()
    {
        for (std::size_t i = slots.size(); i-- > 0;)
            if (copied_[i]) calls().CloseHandle(slots[i]);
    }

    // Copies the handles in order and stops at the first that fails. A
    // handle of 0 (a launcher started without that stream) is not copied
    // and reaches the child as 0; nor is INVALID_HANDLE_VALUE, which as a
    // source handle would name the launcher's own process, so an absent
    // stream stays absent for the child.
    Error make(HANDLE self, const std::array<HANDLE, 3>& sources)
    {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (sources[i] == nullptr || sources[i] == INVALID_HANDLE_VALUE) {
                slots[i] = sources[i];
                continue;
            }
            const auto [ok, code] = callWithLastError([&] {
                return calls().DuplicateHandle(self, sources[i], self, &slots[i], 0, TRUE, DUPLICATE_SAME_ACCESS);
            });
            if (!ok) {
                slots[i] = nullptr;
                return Error::systemCode(code);
            }
            copied_[i] = true;
        }
        return Error();
    }

    std::array<HANDLE, 3> slots{};

private:
    std::array<bool, 3> copied_{};
};

// Only the use of the three standard handles is set: the window is not
// hidden, and a console agent shares the launcher's console.
STARTUPINFOW startupInformation(const std::array<HANDLE, 3>& handles)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles[0];
    startup.hStdOutput = handles[1];
    startup.hStdError = handles[2];
    return startup;
}

} // namespace

Result<ProcessRecord> startProcess(const Command& command)
{
    // The standard handles: the null device for input and for error, the
    // launcher's own output as it is. The close list: closed in this
    // order, after everything else, on every way out.
    Result<UniqueFile> nullInput = openNullDevice(GENERIC_READ);
    if (!nullInput) return nullInput.error();
    Result<UniqueFile> nullError = openNullDevice(GENERIC_WRITE);
    if (!nullError) return nullError.error();
    const ScopeExit closeList([&] {
        nullInput->reset();
        nullError->reset();
    });

    const std::vector<std::string> environment = deduplicateEnvironment(currentEnvironment());

    // The refusals, before any handle is copied; then the texts the system
    // takes, each ending in a zero unit.
    if (Error refused = startRefusal(command.path, command.args)) return refused;
    const std::u16string program = utf8ToUtf16(command.path);
    std::u16string line = utf8ToUtf16(commandLine(command.args));

    // The lock, then the inheritable copies of the three handles.
    const ExclusiveLock lock(processStartLock);
    const HANDLE self = calls().GetCurrentProcess();
    HandleCopies copies;
    const HANDLE output = command.stdOut ? command.stdOut->handle : nullptr;
    if (Error err = copies.make(self, {nullInput->get(), output, nullError->get()})) return forkExecError(command, err);

    // The creation, with the environment as a block of UTF-16 entries.
    std::u16string block = environmentBlock(environment);
    STARTUPINFOW startup = startupInformation(copies.slots);
    PROCESS_INFORMATION info{};
    const auto [created, code] = callWithLastError([&] {
        return calls().CreateProcessW(asWide(program), asWide(line.data()), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info);
    });
    if (!created) return forkExecError(command, Error::systemCode(code));

    // The record keeps the process handle; the thread handle goes now,
    // then, as this returns, the copies, the lock and the close list.
    ProcessRecord record{info.dwProcessId, UniqueHandle(info.hProcess)};
    calls().CloseHandle(info.hThread);
    return record;
}

} // namespace launcher::win
