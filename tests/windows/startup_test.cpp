// Start-up before main: the error mode, the console-event handler and the
// three standard streams, and the handler's answer to each console event.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/windows/prepared_streams.hpp"
#include "tests/windows/stand_in.hpp"
#include "windows/standard_streams.hpp"
#include "windows/startup.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;

const HANDLE consoleIn = fakeHandle(1);
const HANDLE consoleOut = fakeHandle(2);
const HANDLE diskFile = fakeHandle(3);
const HANDLE pipeEnd = fakeHandle(4);

struct StartUpScene {
    UINT modeInForce = 0;
    // Index 0, 1 and 2 answer GetStdHandle for -10, -11 and -12, that is standard input, output
    // and error.
    HANDLE handles[3] = {consoleIn, consoleOut, consoleOut}; // for -10, -11, -12
    // Only handles listed here pass GetConsoleMode, which is how a stream is taken to be a
    // console.
    std::vector<HANDLE> consoles = {consoleIn, consoleOut};
} scene;

UINT WINAPI setErrorMode(UINT mode)
{
    logCall("SetErrorMode " + hex(mode));
    // Returns the previous mode, as the system call does, so the first call made by startUp also
    // reads the mode in force.
    return std::exchange(scene.modeInForce, mode);
}

BOOL WINAPI setConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add)
{
    logCall(std::string("SetConsoleCtrlHandler ") + (handler == consoleEvent ? "consoleEvent" : "another") + " " +
            std::to_string(add));
    return TRUE;
}

HANDLE WINAPI getStdHandle(DWORD which)
{
    const int signedWhich = static_cast<int>(which);
    logCall("GetStdHandle " + std::to_string(signedWhich));
    // The DWORD is read as a signed int, so -10 maps to index 0 and -12 to index 2; anything
    // outside that range fails the test and gets INVALID_HANDLE_VALUE.
    if (signedWhich < -12 || signedWhich > -10) {
        ADD_FAILURE() << "GetStdHandle asked for " << signedWhich;
        return INVALID_HANDLE_VALUE;
    }
    return scene.handles[-10 - signedWhich];
}

BOOL WINAPI setHandleInformation(HANDLE handle, DWORD mask, DWORD flags)
{
    logCall("SetHandleInformation " + handleName(handle) + " " + std::to_string(mask) + " " + std::to_string(flags));
    return TRUE;
}

BOOL WINAPI getConsoleMode(HANDLE handle, LPDWORD mode)
{
    logCall("GetConsoleMode " + handleName(handle));
    // A handle that is not a console fails with ERROR_INVALID_HANDLE; consoles report mode 3.
    if (std::find(scene.consoles.begin(), scene.consoles.end(), handle) == scene.consoles.end()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *mode = 3;
    return TRUE;
}

class WindowsLayerStartUp : public ::testing::Test {
protected:
    WindowsLayerStartUp()
    {
        scene = StartUpScene();
        nameHandle(consoleIn, "console-in");
        nameHandle(consoleOut, "console-out");
        nameHandle(diskFile, "disk-file");
        nameHandle(pipeEnd, "pipe");
        calls().SetErrorMode = setErrorMode;
        calls().SetConsoleCtrlHandler = setConsoleCtrlHandler;
        calls().GetStdHandle = getStdHandle;
        calls().SetHandleInformation = setHandleInformation;
        calls().GetConsoleMode = getConsoleMode;
    }
    ~WindowsLayerStartUp() override { prepareAbsentStreams(); }

    StandIns standIns;
};

TEST_F(WindowsLayerStartUp, QuietsErrorsThenInstallsHandlerThenTakesTheStreamsInOrder)
{
    scene.handles[0] = pipeEnd;
    scene.handles[1] = consoleOut;
    scene.handles[2] = diskFile;
    // Mask 1 with flags 0 turns off HANDLE_FLAG_INHERIT, so each standard handle is made
    // non-inheritable right after it is fetched.
    startUp();
    // When the kind of each stream is asked is the layer's own affair.
    EXPECT_EQ(logWithout("GetConsoleMode"), (std::vector<std::string>{
                                                "SetErrorMode 0x2",
                                                "SetErrorMode 0x8003",
                                                "SetConsoleCtrlHandler consoleEvent 1",
                                                "GetStdHandle -10",
                                                "SetHandleInformation pipe 1 0",
                                                "GetStdHandle -11",
                                                "SetHandleInformation console-out 1 0",
                                                "GetStdHandle -12",
                                                "SetHandleInformation disk-file 1 0",
                                            }));
}

struct ModeCase {
    UINT inForce;
    const char* secondCall;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode in force " << hex(c.inForce); }

class WindowsLayerStartUpErrorMode : public WindowsLayerStartUp, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WindowsLayerStartUpErrorMode, KeepsTheModeInForceAndAddsTheQuietFlags)
{
    // The first call sets 0x2 and gets back the mode in force; the second call ORs that mode with
    // 0x8003. For example, 0x4 gives 0x8007, while 0x1 and 0x8000 are already part of 0x8003.
    scene.modeInForce = GetParam().inForce;
    startUp();
    EXPECT_EQ(logOf("SetErrorMode"), (std::vector<std::string>{"SetErrorMode 0x2", GetParam().secondCall}));
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowsLayerStartUpErrorMode,
                         ::testing::Values(ModeCase{0x0, "SetErrorMode 0x8003"},
                                           ModeCase{0x1, "SetErrorMode 0x8003"},
                                           ModeCase{0x4, "SetErrorMode 0x8007"},
                                           ModeCase{0x8000, "SetErrorMode 0x8003"},
                                           ModeCase{0x8007, "SetErrorMode 0x8007"}));

struct KindCase {
    const char* name;
    HANDLE handle;
    bool console;
    StreamKind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerStartUpStreamKind : public WindowsLayerStartUp, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WindowsLayerStartUpStreamKind, EachStreamTakesItsKindFromItsHandle)
{
    const KindCase& c = GetParam();
    // Putting the handle in the console list, or leaving the list empty, decides alone whether
    // GetConsoleMode succeeds for it.
    scene.consoles = c.console ? std::vector<HANDLE>{c.handle} : std::vector<HANDLE>{};
    // The same kind of handle in each of the three places.
    for (HANDLE& h : scene.handles) h = c.handle;
    startUp();
    const Stream* streams[3] = {&standardInput(), &standardOutput(), &standardError()};
    const char* names[3] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(streams[i]->kind, c.kind);
        EXPECT_EQ(streams[i]->handle, c.handle);
        EXPECT_STREQ(streams[i]->name, names[i]);
    }
}

// Only INVALID_HANDLE_VALUE makes a stream absent; a null handle counts as a file, and in every
// case the handle is kept as given.
INSTANTIATE_TEST_SUITE_P(Kinds, WindowsLayerStartUpStreamKind,
                         ::testing::Values(KindCase{"Invalid", INVALID_HANDLE_VALUE, false, StreamKind::absent},
                                           KindCase{"Zero", nullptr, false, StreamKind::file},
                                           KindCase{"Console", consoleIn, true, StreamKind::console},
                                           KindCase{"DiskFile", diskFile, false, StreamKind::file},
                                           KindCase{"Pipe", pipeEnd, false, StreamKind::file}),
                         caseName);

TEST_F(WindowsLayerStartUp, MixedStreamsEachKeepTheirOwnKind)
{
    scene.handles[0] = INVALID_HANDLE_VALUE;
    scene.handles[1] = nullptr;
    scene.handles[2] = consoleOut;
    startUp();
    EXPECT_EQ(standardInput().kind, StreamKind::absent);
    EXPECT_EQ(standardOutput().kind, StreamKind::file);
    EXPECT_EQ(standardOutput().handle, nullptr);
    EXPECT_EQ(standardError().kind, StreamKind::console);
    EXPECT_EQ(standardError().handle, consoleOut);
}

TEST_F(WindowsLayerStartUp, StreamsAreNeverAskedOfTheSystemAgain)
{
    startUp();
    // The log is cleared after startUp, so any later system call made by the stream accessors
    // would show up here.
    callLog().clear();
    for (int i = 0; i < 3; ++i) {
        (void)standardInput();
        (void)standardOutput();
        (void)standardError();
    }
    EXPECT_EQ(callLog(), std::vector<std::string>{});
}

// Only the StandIns table is in place, so consoleEvent calling anything except ExitProcess fails
// the test.
class WindowsLayerConsoleEvent : public ::testing::TestWithParam<DWORD> {
protected:
    StandIns standIns;
};

class WindowsLayerConsoleInterrupt : public WindowsLayerConsoleEvent {};

TEST_P(WindowsLayerConsoleInterrupt, EndsTheProcessAtOnceWithStatusTwo)
{
    try {
        consoleEvent(GetParam());
        ADD_FAILURE() << "the handler returned";
    } catch (const Exited& exited) {
        EXPECT_EQ(exited.code, 2u);
    }
    EXPECT_EQ(callLog(), std::vector<std::string>{"ExitProcess 2"});
}

INSTANTIATE_TEST_SUITE_P(CtrlCAndCtrlBreak, WindowsLayerConsoleInterrupt,
                         ::testing::Values(CTRL_C_EVENT, CTRL_BREAK_EVENT));

class WindowsLayerConsoleOtherEvent : public WindowsLayerConsoleEvent {};

TEST_P(WindowsLayerConsoleOtherEvent, IsLeftToTheSystem)
{
    // FALSE hands the event on to the next handler, or to the system's default, without any call
    // being made.
    EXPECT_EQ(consoleEvent(GetParam()), FALSE);
    EXPECT_EQ(callLog(), std::vector<std::string>{});
}

// Close, logoff, shutdown, and two values the system does not use.
INSTANTIATE_TEST_SUITE_P(Others, WindowsLayerConsoleOtherEvent,
                         ::testing::Values(CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT, DWORD{3},
                                           DWORD{4}));

} // namespace
} // namespace launcher::win::testing
