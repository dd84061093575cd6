#include "windows/process_start.hpp"

#include <algorithm>
#include <array>

#include "core/agent/batch_file.hpp"
#include "core/agent/command_line.hpp"
#include "core/agent/environment.hpp"
#include "core/text/utf16.hpp"
#include "windows/last_error.hpp"

namespace launcher::win {

namespace {

// The longest command line CreateProcessW takes, with its closing zero.
// Windows refuses a longer one with this code; some implementations of the
// call cut it short instead, which would hand the agent a shortened address,
// so the launcher checks it itself.
constexpr std::size_t commandLineLimit = 32767;

SRWLOCK processStartLock = SRWLOCK_INIT;

class ProcessStartLock {
public:
    ProcessStartLock() { ::AcquireSRWLockExclusive(&processStartLock); }
    ~ProcessStartLock() { ::ReleaseSRWLockExclusive(&processStartLock); }
    ProcessStartLock(const ProcessStartLock&) = delete;
    ProcessStartLock& operator=(const ProcessStartLock&) = delete;
};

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
    if (h == INVALID_HANDLE_VALUE) return {UniqueFile(), Error::operation("open", "NUL", Error::systemCode(code))};
    return {UniqueFile(h), Error()};
}

// The launcher's environment as it is now; an empty list when the system
// gives none.
std::vector<std::string> currentEnvironment()
{
    wchar_t* block = calls().GetEnvironmentStringsW();
    if (!block) return {};
    const auto* units = reinterpret_cast<const char16_t*>(block);
    std::size_t length = 0;
    while (units[length] != 0) length += std::char_traits<char16_t>::length(units + length) + 1;
    std::vector<std::string> entries = environmentEntries(std::u16string_view(units, length));
    calls().FreeEnvironmentStringsW(block);
    return entries;
}

// The copies of the child's standard handles, closed in the reverse order
// of their making (standard error first) when this goes out of scope.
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

    // A handle of 0 (a launcher started without that stream) is not copied
    // and reaches the child as 0; nor is INVALID_HANDLE_VALUE, which as a
    // source handle would name the launcher's own process, so an absent
    // stream stays absent for the child.
    Error copy(std::size_t i, HANDLE source, HANDLE self)
    {
        if (source == nullptr || source == INVALID_HANDLE_VALUE) {
            slots[i] = source;
            return Error();
        }
        const auto [ok, code] = callWithLastError([&] {
            return calls().DuplicateHandle(self, source, self, &slots[i], 0, TRUE, DUPLICATE_SAME_ACCESS);
        });
        if (!ok) {
            slots[i] = nullptr;
            return Error::systemCode(code);
        }
        copied_[i] = true;
        return Error();
    }

    std::array<HANDLE, 3> slots{};

private:
    std::array<bool, 3> copied_{};
};

} // namespace

Result<ProcessRecord> startProcess(const Command& command)
{
    // The close list: both null devices, closed in this order after
    // everything else when this function returns.
    auto [nullInput, inputErr] = openNullDevice(GENERIC_READ);
    if (inputErr) return {ProcessRecord(), inputErr};
    auto [nullError, errorErr] = openNullDevice(GENERIC_WRITE);
    if (errorErr) return {ProcessRecord(), errorErr};
    struct CloseList {
        UniqueFile& first;
        UniqueFile& second;
        ~CloseList()
        {
            first.reset();
            second.reset();
        }
    } closeList{nullInput, nullError};

    const std::vector<std::string> environment = deduplicateEnvironment(currentEnvironment());

    // Texts that end in a zero unit cannot carry a zero byte. Quoting adds
    // none, so the arguments tell whether the command line would hold one.
    const auto invalidArgument = [&] {
        return Result<ProcessRecord>{ProcessRecord(), forkExecError(command, Error::systemCode(invalidArgumentCode))};
    };
    const auto hasZero = [](const std::string& text) { return text.find('\0') != std::string::npos; };
    if (hasZero(command.path) || std::any_of(command.args.begin(), command.args.end(), hasZero)) return invalidArgument();
    // cmd.exe, which runs a batch file, would read these as commands.
    if (isBatchFile(command.path)) {
        for (std::size_t i = 1; i < command.args.size(); ++i)
            if (hasCommandProcessorCharacter(command.args[i])) return invalidArgument();
    }
    // Quoting only adds units, so arguments already too long are refused
    // before a line of their size is built: an address of hundreds of
    // megabytes must not be copied and converted only to be refused.
    const auto tooLong = [&] {
        return Result<ProcessRecord>{ProcessRecord(), forkExecError(command, Error::systemCode(ERROR_FILENAME_EXCED_RANGE))};
    };
    std::size_t atLeast = command.args.empty() ? 0 : command.args.size() - 1; // the blanks between them
    for (const std::string& arg : command.args) atLeast += utf16Length(arg);
    if (atLeast + 1 > commandLineLimit) return tooLong();
    const std::u16string program = utf8ToUtf16(command.path);
    std::u16string wideLine = utf8ToUtf16(commandLine(command.args));
    if (wideLine.size() + 1 > commandLineLimit) return tooLong();

    ProcessStartLock lock;
    const HANDLE self = calls().GetCurrentProcess();
    HandleCopies copies;
    const HANDLE childHandles[3] = {nullInput.get(), command.stdOut ? command.stdOut->handle : nullptr,
                                    nullError.get()};
    for (std::size_t i = 0; i < 3; ++i)
        if (Error err = copies.copy(i, childHandles[i], self)) return {ProcessRecord(), forkExecError(command, err)};

    std::u16string block = environmentBlock(environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = copies.slots[0];
    startup.hStdOutput = copies.slots[1];
    startup.hStdError = copies.slots[2];
    PROCESS_INFORMATION info{};
    const auto [created, code] = callWithLastError([&] {
        return calls().CreateProcessW(reinterpret_cast<const wchar_t*>(program.c_str()),
                                      reinterpret_cast<wchar_t*>(wideLine.data()), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info);
    });
    if (!created) return {ProcessRecord(), forkExecError(command, Error::systemCode(code))};

    ProcessRecord record;
    record.id = info.dwProcessId;
    record.process.reset(info.hProcess);
    calls().CloseHandle(info.hThread);
    return {std::move(record), Error()};
}

} // namespace launcher::win
