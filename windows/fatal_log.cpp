#include "windows/fatal_log.hpp"

#include <algorithm>
#include <array>

#include "core/log/local_time.hpp"
#include "core/log/log_line.hpp"
#include "core/text/console_text.hpp"
#include "windows/clock.hpp"
#include "windows/exclusive_lock.hpp"
#include "windows/system_calls.hpp"
#include "windows/system_message.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

namespace {

// Lines of concurrent callers never mix. The launcher has one caller, and
// its console-event handler writes nothing, so the lock is never waited
// for; nothing under it can fail or allocate, so no handler of a failure
// there can ever take it a second time.
SRWLOCK loggerLock = SRWLOCK_INIT;

void writeToConsole(HANDLE console, std::string_view bytes)
{
    std::array<char16_t, consoleGroupUnits> group;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const wchar_t* units = asWide(group.data());
        DWORD left = static_cast<DWORD>(nextConsoleGroup(bytes, pos, group.data()));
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

// The bytes of the line, and the room they are written into once the time
// is known. Everything that allocates happens when this is made, before
// the clock is read: the message and room for the whole line. When memory
// runs out for either, the line carries the system's message for that
// instead, held in room of its own.
class LineMaterial {
public:
    explicit LineMaterial(const Error& err) noexcept
    {
        try {
            message_ = err.message(systemMessage);
            room_.resize(maxLogLineSize(message_.size()));
        } catch (...) { // making a text fails only for want of memory
            useOutOfMemory();
        }
    }

    std::string_view write(const CivilTime& time) noexcept
    {
        if (outOfMemory_)
            return {fixedRoom_.data(), writeLogLine(time, fixedMessage_.view(), fixedRoom_.data())};
        return {room_.data(), writeLogLine(time, message_, room_.data())};
    }

private:
    void useOutOfMemory() noexcept
    {
        outOfMemory_ = true;
        fixedMessage_ = systemMessageText(notEnoughMemoryCode);
    }

    std::string message_;
    std::string room_;
    bool outOfMemory_ = false;
    SystemMessageText fixedMessage_;
    std::array<char, maxLogLineSize(SystemMessageText::capacity)> fixedRoom_;
};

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
    LineMaterial line(err);
    const std::int64_t now = utcNow();
    {
        const ExclusiveLock lock(loggerLock);
        writeToStream(standardError(), line.write(localTime(now, systemTimeZone())));
    }
    calls().ExitProcess(1);
    __builtin_unreachable();
}

} // namespace launcher::win
