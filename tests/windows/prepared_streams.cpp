#include "tests/windows/prepared_streams.hpp"

#include "tests/windows/stand_in.hpp"
#include "windows/startup.hpp"

namespace launcher::win::testing {

namespace {

StreamChoice chosen[3];

// Any handle number other than input or output falls to the error slot.
StreamChoice& choiceFor(DWORD which)
{
    switch (which) {
    case STD_INPUT_HANDLE:
        return chosen[0];
    case STD_OUTPUT_HANDLE:
        return chosen[1];
    default:
        return chosen[2];
    }
}

HANDLE WINAPI getStdHandle(DWORD which) { return choiceFor(which).handle; }

BOOL WINAPI setHandleInformation(HANDLE, DWORD, DWORD) { return TRUE; }

// Only a handle chosen with console set gets a mode. The mode written is fixed, and every other
// handle fails without setting a last error.
BOOL WINAPI getConsoleMode(HANDLE handle, LPDWORD mode)
{
    for (const StreamChoice& c : chosen)
        if (c.handle == handle && c.console) {
            *mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
            return TRUE;
        }
    return FALSE;
}

void prepare(StreamChoice input, StreamChoice output, StreamChoice error)
{
    chosen[0] = input;
    chosen[1] = output;
    chosen[2] = error;
    StandIns standIns;
    calls().GetStdHandle = getStdHandle;
    calls().SetHandleInformation = setHandleInformation;
    calls().GetConsoleMode = getConsoleMode;
    init();
}

} // namespace

PreparedStreams::PreparedStreams(StreamChoice input, StreamChoice output, StreamChoice error)
{
    prepare(input, output, error);
}

PreparedStreams::~PreparedStreams() { prepareAbsentStreams(); }

void prepareAbsentStreams() { prepare({}, {}, {}); }

} // namespace launcher::win::testing
