// The launcher's own path from GetModuleFileNameW: asked with more room
// while the answer fills it, cut at the first zero unit, turned into UTF-8,
// and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/result_parts.hpp"
#include "core/error.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/executable_path.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
using launcher::testing::parts;

// What the module-file query answers: the units of the path (they may hold
// a zero unit), or a failure with a code (0: the last-error value is not
// touched). A path that does not fit is written cut to the room, without a
// zero unit, and the room is returned, as the system does.
struct ModuleFile {
    // The units copied to the buffer; a zero among them is copied too.
    std::u16string path;
    bool fails = false;
    // Set as the last-error value on failure; 0 leaves whatever the caller left.
    DWORD error = 0;

    // The room handed to each call, in order.
    std::vector<DWORD> rooms;
    std::vector<DWORD> lastErrorOnEntry;
    // Stays true only while every call passes a null module.
    bool asksForOwnModule = true;
    // Stays true only while every call's buffer arrives with all its units zero.
    bool bufferWasZero = true;
} moduleFile;

DWORD WINAPI getModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD room)
{
    moduleFile.lastErrorOnEntry.push_back(::GetLastError());
    moduleFile.rooms.push_back(room);
    if (module != nullptr) moduleFile.asksForOwnModule = false;
    // Reads every unit of the room, so the caller must hand over a buffer at least that large.
    for (DWORD i = 0; i < room; ++i)
        if (buffer[i] != 0) moduleFile.bufferWasZero = false;
    if (moduleFile.fails) {
        if (moduleFile.error != 0) ::SetLastError(moduleFile.error);
        return 0;
    }
    const std::u16string& path = moduleFile.path;
    const DWORD length = static_cast<DWORD>(path.size());
    // Only a path shorter than the room fits with its zero. A 1023-unit path in a 1024-unit room
    // returns 1023; a 1024-unit path returns the room.
    if (length < room) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[length] = 0;
        return length;
    }
    std::copy_n(path.begin(), room, buffer);
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return room;
}

class WindowsLayerExecutablePath : public ::testing::Test {
protected:
    WindowsLayerExecutablePath()
    {
        moduleFile = ModuleFile();
        calls().GetModuleFileNameW = getModuleFileNameW;
    }
    StandIns standIns;
};

// A path of exactly `length` units: C:\ and directories of "d\" up to the
// name.
std::u16string pathOfLength(std::size_t length)
{
    std::u16string path = u"C:\\";
    const std::u16string name = u"launcher.exe";
    while (path.size() + name.size() < length) path += (length - path.size() - name.size()) >= 2 ? u"d\\" : u"x";
    return path + name;
}

struct RoomCase {
    std::size_t pathLength;
    // The rooms expected, in order.
    std::vector<DWORD> rooms;
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << "a path of " << c.pathLength << " units"; }

class WindowsLayerExecutablePathRoom : public WindowsLayerExecutablePath,
                                       public ::testing::WithParamInterface<RoomCase> {};

TEST_P(WindowsLayerExecutablePathRoom, AsksAgainWithMoreRoomWhileTheAnswerFillsIt)
{
    moduleFile.path = pathOfLength(GetParam().pathLength);
    ASSERT_EQ(moduleFile.path.size(), GetParam().pathLength);
    const auto [path, err] = parts(executablePath());
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(moduleFile.rooms, GetParam().rooms);
    // The result is the answer of the last ask, converted to UTF-8.
    EXPECT_EQ(path, utf8(moduleFile.path));
    EXPECT_TRUE(moduleFile.asksForOwnModule);
    EXPECT_TRUE(moduleFile.bufferWasZero);
}

std::vector<DWORD> roomsUpTo(DWORD last)
{
    std::vector<DWORD> rooms;
    // 1024, 2048 and so on, up to last; for 5120 that is five rooms.
    for (DWORD room = 1024; room <= last; room += 1024) rooms.push_back(room);
    return rooms;
}

// No upper limit: 40,000 units is more than any path limit of the system.
INSTANTIATE_TEST_SUITE_P(Lengths, WindowsLayerExecutablePathRoom,
                         ::testing::Values(RoomCase{20, {1024}}, RoomCase{1023, {1024}},
                                           RoomCase{1024, {1024, 2048}}, RoomCase{2047, {1024, 2048}},
                                           RoomCase{2048, {1024, 2048, 3072}}, RoomCase{5000, roomsUpTo(5120)},
                                           RoomCase{40000, roomsUpTo(40960)}));

struct UnitsCase {
    const char* name;
    std::u16string units;
    // The expected UTF-8 result.
    std::string path;
};
void PrintTo(const UnitsCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerExecutablePathUnits : public WindowsLayerExecutablePath,
                                        public ::testing::WithParamInterface<UnitsCase> {};

// A surrogate pair becomes one four-byte sequence, and each lone or reversed half becomes the
// replacement character U+FFFD. The reported form is kept unchanged, and units after the first
// zero are dropped.
TEST_P(WindowsLayerExecutablePathUnits, BecomeUtf8UpToTheFirstZeroUnit)
{
    moduleFile.path = GetParam().units;
    const auto [path, err] = parts(executablePath());
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsLayerExecutablePathUnits,
    ::testing::Values(
        UnitsCase{"Plain", u"C:\\Tools\\launcher.exe", "C:\\Tools\\launcher.exe"},
        UnitsCase{"AsReported", u"\\\\?\\c:\\PROGRA~1\\T.\\launcher.exe", "\\\\?\\c:\\PROGRA~1\\T.\\launcher.exe"},
        UnitsCase{"Accented", u"C:\\caf\u00e9\u00a0\\l.exe", "C:\\caf\xC3\xA9\xC2\xA0\\l.exe"},
        UnitsCase{"Pair", u"C:\\\xD83D\xDE00\\l.exe", "C:\\\xF0\x9F\x98\x80\\l.exe"},
        UnitsCase{"LoneHigh", u"C:\\a\xD800" u"b\\l.exe", "C:\\a\xEF\xBF\xBD" "b\\l.exe"},
        UnitsCase{"LoneLow", u"C:\\a\xDC00\\l.exe", "C:\\a\xEF\xBF\xBD\\l.exe"},
        UnitsCase{"HighAtEnd", u"C:\\l.exe\xD83D", "C:\\l.exe\xEF\xBF\xBD"},
        UnitsCase{"PairReversed", u"C:\\\xDE00\xD83D\\l.exe", "C:\\\xEF\xBF\xBD\xEF\xBF\xBD\\l.exe"},
        UnitsCase{"ZeroInside", std::u16string(u"C:\\a\\l.exe\0junk", 15), "C:\\a\\l.exe"}),
    caseName);

TEST_F(WindowsLayerExecutablePath, ZeroWithTheLastErrorLeftAtZeroIsInvalidArgument)
{
    moduleFile.fails = true;
    moduleFile.error = 0;
    // A value from before must not be taken for the call's.
    ::SetLastError(ERROR_ACCESS_DENIED);
    const auto [path, err] = parts(executablePath());
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), "invalid argument");
    // executablePath clears the last-error value before the call, so 0 after the failure maps to
    // invalid argument and there is no second ask.
    EXPECT_EQ(moduleFile.lastErrorOnEntry, std::vector<DWORD>{0});
    EXPECT_EQ(moduleFile.rooms, std::vector<DWORD>{1024});
}

class WindowsLayerExecutablePathFailure : public WindowsLayerExecutablePath,
                                          public ::testing::WithParamInterface<DWORD> {};

// Any code that is set becomes the system's text alone, with no prefix.
TEST_P(WindowsLayerExecutablePathFailure, IsTheBareSystemMessage)
{
    moduleFile.fails = true;
    moduleFile.error = GetParam();
    const auto [path, err] = parts(executablePath());
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), systemText(GetParam()));
    EXPECT_EQ(moduleFile.lastErrorOnEntry, std::vector<DWORD>{0});
}

INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerExecutablePathFailure,
                         ::testing::Values(DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_FILE_NOT_FOUND},
                                           DWORD{ERROR_NOT_ENOUGH_MEMORY}));

TEST_F(WindowsLayerExecutablePath, EveryAskStartsWithTheLastErrorCleared)
{
    // A 3000-unit path needs rooms of 1024, 2048 and 3072, so three calls are made, and each must
    // see 0.
    moduleFile.path = pathOfLength(3000);
    ::SetLastError(ERROR_ACCESS_DENIED);
    const auto [path, err] = parts(executablePath());
    ASSERT_FALSE(err);
    EXPECT_EQ(moduleFile.lastErrorOnEntry, (std::vector<DWORD>{0, 0, 0}));
}

} // namespace
} // namespace launcher::win::testing
