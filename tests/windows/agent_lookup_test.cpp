// The agent's lookup through the layer: PATHEXT read whole with
// GetEnvironmentVariableW, each name put to the file check in turn, and the
// lookup's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.hpp"
#include "tests/support/result_parts.hpp"
#include "core/error.hpp"
#include "tests/windows/fake_disk.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/agent_lookup.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;
using launcher::testing::parts;

// The path already ends in .exe, so the lookup tries it bare first and then with each extension
// appended, as in C:\Tools\morvu-saml.exe.exe.
const std::string agent = "C:\\Tools\\morvu-saml.exe";
// The agent as the error messages show it: in double quotes, with each backslash doubled.
const std::string quotedAgent = "\"C:\\\\Tools\\\\morvu-saml.exe\"";

class WindowsLayerLookup : public ::testing::Test {
protected:
    // Each test starts on an empty disk with PATHEXT missing, so only the entries a test adds
    // exist.
    WindowsLayerLookup() { useFakeDisk(); }

    // The names handed to the attribute query, in order.
    static std::vector<std::string> namesTried()
    {
        std::vector<std::string> names;
        for (const std::string& line : logOf("GetFileAttributesExW "))
            names.push_back(line.substr(21, line.size() - 21 - 2));
        return names;
    }

    StandIns standIns;
};

TEST_F(WindowsLayerLookup, AgentBesideTheLauncherIsTakenAtOnce)
{
    disk().entries[utf16(agent)] = plainFile();
    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(*found, agent);
    EXPECT_EQ(namesTried(), std::vector<std::string>{agent});
    // PATHEXT is still read once, with a 256-unit buffer, even though the bare name answers and no
    // extension is tried.
    EXPECT_EQ(logOf("GetEnvironmentVariableW"), std::vector<std::string>{"GetEnvironmentVariableW PATHEXT 256"});
}

struct PathextCase {
    const char* name;
    // nullopt leaves the variable missing; extensions lists the suffixes expected after the bare
    // name, lower-cased and with their dots.
    std::optional<std::u16string> pathext;
    std::vector<std::string> extensions;
};
// Lets gtest show the case by its name.
void PrintTo(const PathextCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerLookupPathext : public WindowsLayerLookup, public ::testing::WithParamInterface<PathextCase> {};

TEST_P(WindowsLayerLookupPathext, GivesTheNamesTriedWhenNothingIsThere)
{
    disk().pathext = GetParam().pathext;
    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), "exec: " + quotedAgent + ": file does not exist");
    // The bare name comes first, then the name with each extension in order.
    std::vector<std::string> expected{agent};
    for (const std::string& extension : GetParam().extensions) expected.push_back(agent + extension);
    EXPECT_EQ(namesTried(), expected);
}

// A missing or empty PATHEXT falls back to four extensions. Items are lower-cased and given a dot
// when they lack one, and empty items between or after semicolons are dropped.
INSTANTIATE_TEST_SUITE_P(
    Values, WindowsLayerLookupPathext,
    ::testing::Values(PathextCase{"Missing", std::nullopt, {".com", ".exe", ".bat", ".cmd"}},
                      PathextCase{"Empty", u"", {".com", ".exe", ".bat", ".cmd"}},
                      PathextCase{"UpperCase", u".EXE;.BAT", {".exe", ".bat"}},
                      PathextCase{"WithoutDotsAndEmptyItems", u"EXE;;BAT;", {".exe", ".bat"}},
                      PathextCase{"NonAscii", u".\u00c9X\u00c9", {".\xC3\xA9x\xC3\xA9"}}),
    caseName);

TEST_F(WindowsLayerLookup, OnlySemicolonsLeaveTheCheckOfThePathItself)
{
    // A value made only of separators yields no extensions. The failure then comes from the status
    // check of the bare path and carries the system's not-found text instead of "file does not
    // exist".
    disk().pathext = u";";
    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage),
              "exec: " + quotedAgent + ": FindFirstFile " + agent + ": " + systemText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(namesTried(), std::vector<std::string>{agent});
}

// With no extensions to try, a directory at the bare name is reported as permission denied.
TEST_F(WindowsLayerLookup, OnlySemicolonsAndADirectoryIsPermissionDenied)
{
    disk().pathext = u";;";
    disk().entries[utf16(agent)] = directory();
    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage), "exec: " + quotedAgent + ": permission denied");
}

TEST_F(WindowsLayerLookup, DirectoryOfTheAgentsNameIsPassedOver)
{
    disk().entries[utf16(agent)] = directory();
    disk().entries[utf16(agent + ".exe")] = plainFile();
    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(*found, agent + ".exe");
    // The directory is passed over and .com is missing, so the search stops at .exe without trying
    // .bat or .cmd.
    EXPECT_EQ(namesTried(), (std::vector<std::string>{agent, agent + ".com", agent + ".exe"}));
}

class WindowsLayerLookupLongPathext : public WindowsLayerLookup, public ::testing::WithParamInterface<std::size_t> {};

// The value ends in the one extension that finds the agent, so a value cut
// anywhere finds nothing.
TEST_P(WindowsLayerLookupLongPathext, IsReadWhole)
{
    // For 255, ".EXE" plus 81 items ";.X" makes 247 units, one padding X lengthens the last item,
    // and ";.found" brings the total to 255.
    const std::size_t length = GetParam();
    const std::u16string last = u".found";
    const std::u16string ending = u";" + last;
    std::u16string value = u".EXE";
    while (value.size() + 3 + ending.size() <= length) value += u";.X";
    // The padding X's join the last item, so the total is exactly length and none of the items
    // before the ending names an entry.
    value += std::u16string(length - value.size() - ending.size(), u'X') + ending;
    ASSERT_EQ(value.size(), length);
    disk().pathext = value;
    // Only the name with .found exists, so finding it shows the value was read to its end.
    disk().entries[utf16(agent + ".found")] = plainFile();

    const auto [found, err] = parts(lookUpProgram(agent));
    ASSERT_FALSE(err) << err.message(systemMessage);
    EXPECT_EQ(*found, agent + ".found");
    // asked with 256 units first, then with room for the value and its zero
    const std::vector<std::string> asked = logOf("GetEnvironmentVariableW");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "GetEnvironmentVariableW PATHEXT 256");
    EXPECT_EQ(asked.size(), length < 256 ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, WindowsLayerLookupLongPathext,
                         ::testing::Values(std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{1000},
                                           std::size_t{40000}));

TEST_F(WindowsLayerLookup, NameInTheMessageIsAQuotedLiteral)
{
    // The name holds two non-ASCII characters and a double quote; the disk is empty, so the lookup
    // fails.
    const std::string odd = "C:\\T\xC3\xA9\xC2\xA0\"\\morvu-saml.exe";
    const auto [found, err] = parts(lookUpProgram(odd));
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(systemMessage),
              "exec: \"C:\\\\T\xC3\xA9\\u00a0\\\"\\\\morvu-saml.exe\": file does not exist");
}

} // namespace
} // namespace launcher::win::testing
