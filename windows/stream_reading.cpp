/*
 * Reads a standard stream to its end by picking a reader from the stream's kind and handing it to
 * readAll, which calls it with a buffer and a size. File and pipe handles give bytes straight from
 * ReadFile. Console handles give UTF-16 units from ReadConsoleW through a ConsoleInput, which
 * turns them into bytes. Both readers return a count or an error named after the stream.
 */
#include "windows/stream_reading.hpp"

#include <algorithm>

#include "core/input/console_input.hpp"
#include "windows/console_interrupt.hpp"
#include "windows/last_error.hpp"
#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {

// A single ReadFile takes a DWORD count.
DWORD clampToDword(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD)); }

// A broken pipe comes back as a zero-byte read, the same as a normal end of data.
Result<std::size_t> readFile(const Stream& stream, char* room, std::size_t size)
{
    DWORD count = 0;
    const auto [ok, code] =
        callWithLastError([&] { return calls().ReadFile(stream.handle, room, clampToDword(size), &count, nullptr); });
    if (ok) return std::size_t{count};
    if (code == ERROR_BROKEN_PIPE) return std::size_t{0}; // the writer closed its end
    return Error::operation("read", stream.name, Error::systemCode(code));
}

Result<std::size_t> readConsole(const Stream& stream, char16_t* units, std::size_t count)
{
    DWORD delivered = 0;
    const auto [ok, code] = callWithLastError([&] {
        return calls().ReadConsoleW(stream.handle, units, clampToDword(count), &delivered, nullptr);
    });
    // A Ctrl+C may end the console call, with nothing or with an error.
    if (!ok || delivered == 0) allowPendingInterrupt();
    // The code was saved right after the read, so the interrupt check above cannot change it.
    if (!ok) return Error::operation("read", stream.name, Error::systemCode(code));
    return std::size_t{delivered};
}

} // namespace

Result<Bytes> readToEnd(const Stream& stream)
{
    switch (stream.kind) {
    case StreamKind::absent:
        return Error::systemCode(invalidArgumentCode);
    case StreamKind::console: {
        // One ConsoleInput serves every call of the callback below.
        ConsoleInput console;
        return readAll(stream.name, [&](char* room, std::size_t size) {
            return console.read(room, size,
                                [&](char16_t* units, std::size_t count) { return readConsole(stream, units, count); });
        });
    }
    case StreamKind::file:
        break;
    }
    return readAll(stream.name, [&](char* room, std::size_t size) { return readFile(stream, room, size); });
}

} // namespace launcher::win
