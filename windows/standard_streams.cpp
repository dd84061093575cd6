#include "windows/standard_streams.hpp"

#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {

// Start-up fills these from another file's static initializer, so they
// must exist by then whatever the order of initialization.
Stream& stream(StreamSlot slot)
{
    static Stream table[3];
    return table[static_cast<int>(slot)];
}

} // namespace

void prepareStream(StreamSlot slot, DWORD which, const char* name)
{
    Stream s;
    s.name = name;
    s.handle = calls().GetStdHandle(which);
    calls().SetHandleInformation(s.handle, HANDLE_FLAG_INHERIT, 0);
    DWORD mode = 0;
    if (s.handle == INVALID_HANDLE_VALUE) s.kind = StreamKind::absent;
    else if (calls().GetConsoleMode(s.handle, &mode)) s.kind = StreamKind::console;
    else s.kind = StreamKind::file;
    stream(slot) = s;
}

const Stream& standardInput() { return stream(StreamSlot::input); }
const Stream& standardOutput() { return stream(StreamSlot::output); }
const Stream& standardError() { return stream(StreamSlot::error); }

} // namespace launcher::win
