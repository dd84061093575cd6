#include "windows/fatal_log.hpp"

#include <algorithm>

#include "core/log/local_time.hpp"
#include "core/log/log_line.hpp"
#include "core/text/console_text.hpp"
#include "windows/clock.hpp"
#include "windows/system_calls.hpp"
#include "windows/system_message.hpp"

namespace launcher::win {

namespace {

SRWLOCK loggerLock = SRWLOCK_INIT;

void writeToConsole(HANDLE console, std::string_view bytes)
{
    for (const std::u16string& group : consoleGroups(bytes)) {
        const auto* units = reinterpret_cast<const wchar_t*>(group.data());
        DWORD left = static_cast<DWORD>(group.size());
        while (left > 0) {
            DWORD taken = 0;
            // a failed call drops the rest; so does a console that takes
            // nothing, which would otherwise be asked for ever
            if (!calls().WriteConsoleW(console, units, left, &taken, nullptr) || taken == 0) return;
            taken = std::min(taken, left);
            units += taken;
            left -= taken;
        }
    }
}

} // namespace

void writeToStream(const Stream& stream, std::string_view bytes)
{
    switch (stream.kind) {
    case StreamKind::absent:
        return;
    case StreamKind::console:
        writeToConsole(stream.handle, bytes);
        return;
    case StreamKind::file: {
        DWORD written = 0;
        calls().WriteFile(stream.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        return;
    }
    }
}

void fatal(const Error& err)
{
    const std::string message = err.message(systemMessage);
    const std::int64_t now = utcNow();
    ::AcquireSRWLockExclusive(&loggerLock);
    const std::string line = logLine(localTime(now, systemTimeZone()), message);
    writeToStream(standardError(), line);
    ::ReleaseSRWLockExclusive(&loggerLock);
    calls().ExitProcess(1);
    __builtin_unreachable();
}

} // namespace launcher::win
