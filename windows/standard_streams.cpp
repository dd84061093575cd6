#include "windows/standard_streams.hpp"

#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {

// Start-up fills these from another file's static initializer, so they
// must exist by then whatever the order of initialization.
Stream* streams()
{
    static Stream table[3];
    return table;
}

Stream prepare(DWORD which, const char* name)
{
    Stream s;
    s.name = name;
    s.handle = calls().GetStdHandle(which);
    calls().SetHandleInformation(s.handle, HANDLE_FLAG_INHERIT, 0);
    DWORD mode = 0;
    if (s.handle == INVALID_HANDLE_VALUE) s.kind = StreamKind::absent;
    else if (calls().GetConsoleMode(s.handle, &mode)) s.kind = StreamKind::console;
    else s.kind = StreamKind::file;
    return s;
}

} // namespace

void prepareStandardStreams()
{
    streams()[0] = prepare(STD_INPUT_HANDLE, "/dev/stdin");
    streams()[1] = prepare(STD_OUTPUT_HANDLE, "/dev/stdout");
    streams()[2] = prepare(STD_ERROR_HANDLE, "/dev/stderr");
}

const Stream& standardInput() { return streams()[0]; }
const Stream& standardOutput() { return streams()[1]; }
const Stream& standardError() { return streams()[2]; }

} // namespace launcher::win
