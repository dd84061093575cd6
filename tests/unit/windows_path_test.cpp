#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/path/windows_path.hpp"
#include "tests/unit/text_helpers.hpp"

using launcher::cleanPath;
using launcher::directoryPart;
using launcher::extendedLengthForm;
using launcher::hasExtension;
using launcher::joinPath;
using launcher::volumeLength;

// Every backslash in these tables stands for itself; R"(...)" keeps them
// readable.

TEST(VolumeLength, DrivesSharesAndTheirLookAlikes)
{
    struct Case {
        std::string path;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"C", 0},
        {"\\", 0},
        {"C:", 2},
        {"c:", 2},
        {"C:x", 2},
        {R"(C:\Tools)", 2},
        {"z:/", 2},
        {"1:", 0},  // no letter
        {"@:", 0},  // just before A
        {"[:", 0},  // just after Z
        {"`:", 0},  // just before a
        {"{:", 0},  // just after z
        {"\xC3\xA9:", 0},
        {R"(\\server\share)", 14},
        {R"(\\server\share\Tools\launcher.exe)", 14},
        {R"(\\server\share\)", 14},
        {"//server/share/x", 14},
        {R"(/\server/share)", 14},
        {R"(\\a\b)", 5},   // the shortest share
        {R"(\\a\b\c)", 5},
        {R"(\\ab)", 0},    // fewer than five bytes
        {R"(\\a\)", 0},
        {R"(\\server)", 0},  // no separator after the server
        {R"(\\server\)", 0}, // the separator is the last byte
        {R"(\\server\\share)", 0}, // the share begins with a separator
        {R"(\\server\.share)", 0}, // ... or with "."
        {R"(\\server\s.)", 11},
        {R"(\\?\C:\Tools)", 6},
        {R"(\\?\C:)", 6},
        {R"(\\?\UNC\server\share\x)", 7},
        {R"(\\.\C:\Tools)", 0},  // a device path has no volume
        {R"(\\.\pipe\x)", 0},
        {R"(\\.x)", 0},
        {R"(\\.x\y)", 0},
        {"//", 0},
        {R"(\\)", 0},
        {R"(\\\x\y)", 0},   // three separators
        {"\\\\s\xC3\xA9rver\\share", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(volumeLength(c.path), c.expected);
        EXPECT_EQ(launcher::hasShareVolume(c.path), c.expected > 2);
    }
}

TEST(CleanPath, CleaningCases)
{
    struct Case {
        std::string path, expected;
    };
    const std::vector<Case> cases = {
        // the classic cases
        {"", "."},
        {"C:", "C:."},
        {R"(a\..)", "."},
        {R"(..\a\..\..)", R"(..\..)"},
        {R"(\a\..\..)", R"(\)"},
        {"a//b/./c/", R"(a\b\c)"},
        {"C:/Tools//sub/../x", R"(C:\Tools\x)"},
        // roots keep their separator, and only roots end in one
        {R"(C:\)", R"(C:\)"},
        {"C:/", R"(C:\)"},
        {R"(C:\..)", R"(C:\)"},
        {R"(C:\a\..\..\b)", R"(C:\b)"},
        {"/", R"(\)"},
        {"//", R"(\)"},
        {R"(\..\a)", R"(\a)"},
        {R"(C:\Tools\)", R"(C:\Tools)"},
        // a drive without a root piles up ".." like a relative path
        {"C:..", "C:.."},
        {R"(C:a\..\..)", "C:.."},
        {"C:.", "C:."},
        {R"(C:a\.)", "C:a"},
        // relative paths
        {".", "."},
        {"./", "."},
        {R"(.\.\)", "."},
        {R"(..\..\a)", R"(..\..\a)"},
        {R"(a\..\..\b)", R"(..\b)"},
        {R"(..\a\..)", ".."},
        {"a/b/../../..", ".."},
        {R"(a\b\..\c\..\..\..\d)", R"(..\d)"},
        {R"(...\a)", R"(...\a)"}, // "..." is an ordinary name
        {R"(a\...\..)", "a"},
        // trailing dots and blanks of an element stay
        {R"(C:\Tools.\x)", R"(C:\Tools.\x)"},
        {R"(a. \b)", R"(a. \b)"},
        {R"(a\b.\)", R"(a\b.)"},
        {R"(C:\Tools \)", R"(C:\Tools )"},
        // shares
        {R"(\\server\share)", R"(\\server\share)"},
        {"//server/share", R"(\\server\share)"},
        {"//server/share/", R"(\\server\share\)"},
        {R"(\\server\share\a\..\..)", R"(\\server\share\)"},
        {R"(\\server\share\\x\.\y)", R"(\\server\share\x\y)"},
        {R"(\\?\C:)", R"(\\?\C:)"},
        {R"(\\?\C:\Tools\..\x)", R"(\\?\C:\x)"},
        {R"(\\?\UNC\server\share\x)", R"(\\?\UNC\server\share\x)"},
        // no volume: the device prefix's "." element goes
        {R"(\\.\C:\Tools)", R"(\C:\Tools)"},
        {R"(\\\x\y)", R"(\x\y)"},
        // other characters pass through
        {"C:/\xC3\xA9/./\xF0\x9F\x98\x80", "C:\\\xC3\xA9\\\xF0\x9F\x98\x80"},
        {"a\xFF/b", "a\xFF\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(cleanPath(c.path), c.expected);
    }
}

// Generated paths without ":" (which could turn a cleaned relative path
// into a drive): the result has no "/", no repeated separator after the
// volume, no "." element (but for a lone "."), and cleaning it again
// changes nothing.
TEST(CleanPath, ResultIsCleanAndStable)
{
    const std::vector<std::string_view> pieces = {"\\", "/", "a", "b.", "c ", ".", "..", "...", "\xC3\xA9"};
    const std::vector<std::string_view> starts = {"", "C:", "C:\\", "\\\\srv\\shr", "//srv/shr/", "\\", "\\\\.\\"};
    launcher::testing::Generator gen(2024);
    for (int i = 0; i < 20000; ++i) {
        const std::string path = std::string(starts[gen.below(starts.size())]) + gen.pieces(pieces, 10);
        const std::string clean = cleanPath(path);
        SCOPED_TRACE(path);
        ASSERT_EQ(clean.find('/'), std::string::npos) << clean;
        const std::size_t volume = volumeLength(clean);
        ASSERT_EQ(clean.find("\\\\", volume), std::string::npos) << clean;
        const std::string rest = "\\" + clean.substr(volume) + "\\";
        if (clean.substr(volume) != ".") {
            ASSERT_EQ(rest.find("\\.\\"), std::string::npos) << clean;
        }
        ASSERT_EQ(cleanPath(clean), clean);
    }
}

TEST(DirectoryPartAndJoin, FromTheExecutablePathToTheAgentPath)
{
    struct Case {
        std::string ex, baseDir, agentExe;
    };
    const std::vector<Case> cases = {
        {R"(C:\Tools\launcher.exe)", R"(C:\Tools)", R"(C:\Tools\morvu-saml.exe)"},
        {R"(c:\tools\launcher.exe)", R"(c:\tools)", R"(c:\tools\morvu-saml.exe)"},
        {R"(C:\launcher.exe)", R"(C:\)", R"(C:\morvu-saml.exe)"},
        {R"(C:\Program Files\Tools\launcher.exe)", R"(C:\Program Files\Tools)",
         R"(C:\Program Files\Tools\morvu-saml.exe)"},
        {R"(C:\PROGRA~1\Tools\launcher.exe)", R"(C:\PROGRA~1\Tools)", R"(C:\PROGRA~1\Tools\morvu-saml.exe)"},
        {R"(\\server\share\Tools\launcher.exe)", R"(\\server\share\Tools)", R"(\\server\share\Tools\morvu-saml.exe)"},
        {R"(\\server\share\launcher.exe)", R"(\\server\share\)", R"(\\server\share\morvu-saml.exe)"},
        {R"(\\?\C:\Tools\launcher.exe)", R"(\\?\C:\Tools)", R"(\\?\C:\Tools\morvu-saml.exe)"},
        {R"(\\?\C:\launcher.exe)", R"(\\?\C:\)", R"(\\?\C:\morvu-saml.exe)"},
        {R"(\\?\UNC\server\share\Tools\launcher.exe)", R"(\\?\UNC\server\share\Tools)",
         R"(\\?\UNC\server\share\Tools\morvu-saml.exe)"},
        {R"(\\.\C:\Tools\launcher.exe)", R"(\C:\Tools)", R"(\C:\Tools\morvu-saml.exe)"},
        {R"(C:\Tools.\launcher.exe)", R"(C:\Tools.)", R"(C:\Tools.\morvu-saml.exe)"},
        {R"(C:\Tools \launcher.exe)", R"(C:\Tools )", R"(C:\Tools \morvu-saml.exe)"},
        // what Wine reports for a Unix path
        {R"(Z:\work\build\bin\launcher.exe)", R"(Z:\work\build\bin)", R"(Z:\work\build\bin\morvu-saml.exe)"},
        // a lone surrogate arrives as U+FFFD and is kept like any character
        {"C:\\a\xEF\xBF\xBD\\launcher.exe", "C:\\a\xEF\xBF\xBD", "C:\\a\xEF\xBF\xBD\\morvu-saml.exe"},
        {"C:\\\xC3\x9Cn\xC3\xAF \xCE\xA9\\\xF0\x9F\x98\x80\\launcher.exe",
         "C:\\\xC3\x9Cn\xC3\xAF \xCE\xA9\\\xF0\x9F\x98\x80",
         "C:\\\xC3\x9Cn\xC3\xAF \xCE\xA9\\\xF0\x9F\x98\x80\\morvu-saml.exe"},
        // separators are written as "\" in the directory, the volume is kept as it was
        {"C:/Tools/launcher.exe", R"(C:\Tools)", R"(C:\Tools\morvu-saml.exe)"},
        {"//server/share/launcher.exe", R"(//server/share\)", R"(\\server\share\morvu-saml.exe)"},
        {R"(C:\Tools\\sub\.\launcher.exe)", R"(C:\Tools\sub)", R"(C:\Tools\sub\morvu-saml.exe)"},
        // a share with nothing after it
        {R"(\\server\share)", R"(\\server\share)", R"(\\server\share\morvu-saml.exe)"},
        // no directory at all
        {"launcher.exe", ".", "morvu-saml.exe"},
        {"C:launcher.exe", "C:.", "C:morvu-saml.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ex);
        const std::string baseDir = directoryPart(c.ex);
        EXPECT_EQ(baseDir, c.baseDir);
        EXPECT_EQ(joinPath(baseDir, "morvu-saml.exe"), c.agentExe);
    }
}

TEST(JoinPath, JoinCases)
{
    struct Case {
        std::string directory, name, expected;
    };
    const std::vector<Case> cases = {
        {"C:", "morvu-saml.exe", "C:morvu-saml.exe"},
        {"x:", "y", "x:y"},
        {"1:", "y", "1:y"}, // two bytes ending in ":" join without a separator, letter or not
        {R"(\\server)", "share", R"(\server\share)"},
        {"//server", "share/x", R"(\server\share\x)"},
        {R"(\\a)", "b", R"(\a\b)"},
        {R"(\\)", R"(server\share)", R"(\server\share)"},
        {R"(\)", R"(\server\share)", R"(\server\share)"},
        {R"(\\server\share)", "x", R"(\\server\share\x)"},
        {R"(\\server\share\)", "x", R"(\\server\share\x)"},
        {"", "a/b", R"(a\b)"},
        {"", "morvu-saml.exe", "morvu-saml.exe"},
        {R"(C:\)", "x", R"(C:\x)"},
        {R"(C:\Tools\)", "x", R"(C:\Tools\x)"},
        {"C:/Tools", "x", R"(C:\Tools\x)"},
        {"a", R"(..\b)", "b"},
        {R"(C:\a)", R"(..\..\x)", R"(C:\x)"},
        {".", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory + " + " + c.name);
        EXPECT_EQ(joinPath(c.directory, c.name), c.expected);
    }
}

TEST(JoinPath, TwoPartsThatAreNoSharesNeverMakeOne)
{
    const std::vector<std::string_view> pieces = {"\\", "/", "a", "b", ".", ".."};
    launcher::testing::Generator gen(5);
    for (int i = 0; i < 20000; ++i) {
        const std::string a = gen.pieces(pieces, 5);
        const std::string b = "n" + gen.pieces(pieces, 5);
        if (launcher::hasShareVolume(cleanPath(a)) || launcher::hasShareVolume(cleanPath(b))) continue;
        ASSERT_FALSE(launcher::hasShareVolume(joinPath(a, b))) << a << " + " << b << " = " << joinPath(a, b);
    }
}

TEST(HasExtension, LastDotAfterLastSeparatorOrColon)
{
    struct Case {
        std::string path;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"morvu-saml.exe", true},
        {R"(C:\Tools\morvu-saml.exe)", true},
        {R"(C:\Tools\morvu-saml)", false},
        {R"(C:\a.b\c)", false},
        {"a.b/c", false},
        {R"(C:\a\b.)", true},
        {"C:.x", true},
        {"C:x", false},
        {"x.y:z", false},
        {".bashrc", true},
        {"", false},
        {"a", false},
        {R"(a.\)", false},
        {R"(\\server\share.x\y)", false},
        {R"(C:\Tools.\morvu-saml.exe)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hasExtension(c.path), c.expected);
    }
}

TEST(ExtendedLengthForm, LongAbsolutePathsOnly)
{
    const std::string name = "morvu-saml.exe";
    // directory names that make the whole path exactly n bytes long
    const auto pathOfLength = [&](std::string_view prefix, std::size_t n) {
        std::string p(prefix);
        p += std::string(n - p.size() - name.size() - 1, 'd');
        return p + "\\" + name;
    };
    const std::string at247 = pathOfLength(R"(C:\)", 247);
    const std::string at248 = pathOfLength(R"(C:\)", 248);
    ASSERT_EQ(at247.size(), 247u);
    ASSERT_EQ(at248.size(), 248u);
    EXPECT_EQ(extendedLengthForm(at247), at247);
    EXPECT_EQ(extendedLengthForm(at248), R"(\\?\)" + at248);

    const std::string dirs(130, 'd');
    struct Case {
        std::string path, expected;
    };
    const std::vector<Case> cases = {
        // "/" read as "\", "." elements and repeated separators dropped
        {"C:/" + dirs + "/" + dirs + "/" + name, R"(\\?\C:\)" + dirs + "\\" + dirs + "\\" + name},
        {R"(C:\)" + dirs + R"(\.\)" + dirs + "\\\\" + name, R"(\\?\C:\)" + dirs + "\\" + dirs + "\\" + name},
        {R"(C:\)" + dirs + "\\" + dirs + "\\", R"(\\?\C:\)" + dirs + "\\" + dirs},
        // a ".." element: handed over unchanged
        {R"(C:\)" + dirs + R"(\..\)" + dirs + "\\" + name, R"(C:\)" + dirs + R"(\..\)" + dirs + "\\" + name},
        // two leading backslashes: already a share or a device path
        {R"(\\server\share\)" + dirs + "\\" + dirs, R"(\\server\share\)" + dirs + "\\" + dirs},
        {R"(\\?\C:\)" + dirs + "\\" + dirs, R"(\\?\C:\)" + dirs + "\\" + dirs},
        // relative paths, with or without a drive, stay as they are
        {dirs + "\\" + dirs + "\\" + name, dirs + "\\" + dirs + "\\" + name},
        {"C:" + dirs + "\\" + dirs + "\\" + name, "C:" + dirs + "\\" + dirs + "\\" + name},
        {"\\" + dirs + "\\" + dirs + "\\" + name, "\\" + dirs + "\\" + dirs + "\\" + name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_GE(c.path.size(), 248u);
        EXPECT_EQ(extendedLengthForm(c.path), c.expected);
    }
    // short paths of every kind come back as they are
    for (const std::string p : {"C:/a/./b", R"(C:\a\..\b)", "a", ""}) EXPECT_EQ(extendedLengthForm(p), p);
}
