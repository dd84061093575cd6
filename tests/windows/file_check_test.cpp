// The file check of one path: the attribute query, the directory search in
// its place, links followed to their targets, long paths in
// extended-length form, and every failure with its call and path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "tests/support/case_name.hpp"
#include "tests/windows/fake_disk.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/file_check.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;

const std::string agent = "C:\\Tools\\morvu-saml.exe";
const std::u16string agentUnits = u"C:\\Tools\\morvu-saml.exe";

// The exact log lines the fake disk writes for the attribute query, the directory search and the
// open of a link's target; every test compares whole logs against them, so the argument values
// checkFile passes are fixed here too.
const std::string queried = "GetFileAttributesExW C:\\Tools\\morvu-saml.exe 0";
const std::string searched = "FindFirstFileW C:\\Tools\\morvu-saml.exe";
const std::string opened = "CreateFileW C:\\Tools\\morvu-saml.exe 0x0 0x0 NULL 3 0x2000000 NULL";

class WindowsLayerFileCheck : public ::testing::Test {
protected:
    WindowsLayerFileCheck() { useFakeDisk(); }

    // Turns checkFile's result into a single string, "passes" for an empty Error, with
    // systemMessage giving the text for system codes.
    static std::string checkMessage(const std::string& path)
    {
        const Error err = checkFile(path);
        return err ? err.message(systemMessage) : "passes";
    }

    StandIns standIns;
};

TEST_F(WindowsLayerFileCheck, PlainFilePassesOnTheAttributesAlone)
{
    // For a plain file, the attribute query alone decides: there is no search and no open.
    disk().entries[agentUnits] = plainFile();
    EXPECT_EQ(checkMessage(agent), "passes");
    EXPECT_EQ(callLog(), std::vector<std::string>{queried});
}

TEST_F(WindowsLayerFileCheck, DirectoryIsPermissionDenied)
{
    // The attributes alone are enough to refuse a directory, and the refusal is "permission
    // denied" rather than a system text.
    disk().entries[agentUnits] = directory();
    EXPECT_EQ(checkMessage(agent), "permission denied");
    EXPECT_EQ(callLog(), std::vector<std::string>{queried});
}

TEST_F(WindowsLayerFileCheck, InvalidNameFailsWithoutSearching)
{
    // ERROR_INVALID_NAME does not lead to the search: even though the search is scripted to
    // succeed, it never runs, and the failure names GetFileAttributesEx.
    disk().entries[agentUnits].attributes = fails(ERROR_INVALID_NAME);
    disk().entries[agentUnits].found = succeeds(FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(checkMessage(agent), "GetFileAttributesEx " + agent + ": " + systemText(ERROR_INVALID_NAME));
    EXPECT_EQ(callLog(), std::vector<std::string>{queried});
}

struct SearchCase {
    const char* name;
    Outcome attributes;
    Outcome found;
    std::string message; // "" for the system text of the search's code
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerFileCheckSearch : public WindowsLayerFileCheck, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(WindowsLayerFileCheckSearch, DescribesTheEntryWhenTheAttributesDoNot)
{
    const SearchCase& c = GetParam();
    disk().entries[agentUnits].attributes = c.attributes;
    disk().entries[agentUnits].found = c.found;
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(checkMessage(agent), c.message);
    std::vector<std::string> expected{queried, searched};
    // The find handle is closed only after a successful search.
    if (c.found.ok) expected.push_back("FindClose find");
    EXPECT_EQ(callLog(), expected);
}

// Access denied, sharing violation, file-not-found and a zero code all lead to the search, and so
// does a reparse attribute even when the query succeeds; an entry with the reparse attribute but
// no link tag passes without being opened, and a failed search names FindFirstFile.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, WindowsLayerFileCheckSearch,
    ::testing::Values(
        SearchCase{"FoundFile", fails(ERROR_ACCESS_DENIED), succeeds(FILE_ATTRIBUTE_ARCHIVE), "passes"},
        SearchCase{"FoundDirectory", fails(ERROR_SHARING_VIOLATION), succeeds(FILE_ATTRIBUTE_DIRECTORY),
                   "permission denied"},
        SearchCase{"AttributesFailWithoutCode", fails(0), succeeds(FILE_ATTRIBUTE_NORMAL), "passes"},
        SearchCase{"Missing", fails(ERROR_FILE_NOT_FOUND), fails(ERROR_FILE_NOT_FOUND),
                   "FindFirstFile " + agent + ": " + systemText(ERROR_FILE_NOT_FOUND)},
        SearchCase{"MissingDirectory", fails(ERROR_PATH_NOT_FOUND), fails(ERROR_PATH_NOT_FOUND),
                   "FindFirstFile " + agent + ": " + systemText(ERROR_PATH_NOT_FOUND)},
        SearchCase{"SearchFailsWithoutCode", fails(ERROR_FILE_NOT_FOUND), fails(0),
                   "FindFirstFile " + agent + ": invalid argument"},
        SearchCase{"ReparsePointThatIsNoLink", succeeds(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE),
                   succeeds(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE), "passes"},
        SearchCase{"ReparsePointSearchFails", succeeds(FILE_ATTRIBUTE_REPARSE_POINT), fails(ERROR_ACCESS_DENIED),
                   "FindFirstFile " + agent + ": " + systemText(ERROR_ACCESS_DENIED)}),
    caseName);

struct LinkCase {
    const char* name;
    DWORD tag;
    DWORD linkAttributes;
    DWORD targetAttributes;
    bool followed;
    const char* message;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerFileCheckLink : public WindowsLayerFileCheck, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WindowsLayerFileCheckLink, IsJudgedByItsTarget)
{
    const LinkCase& c = GetParam();
    // Every link entry is found by the search with its tag; when it is followed, its target is
    // opened, described and closed, and the target's attributes decide the result.
    disk().entries[agentUnits] = link(c.tag, c.linkAttributes, c.targetAttributes);
    EXPECT_EQ(checkMessage(agent), c.message);
    std::vector<std::string> expected{queried, searched, "FindClose find"};
    if (c.followed) {
        expected.push_back(opened);
        expected.push_back("GetFileInformationByHandle target");
        expected.push_back("CloseHandle target");
    }
    EXPECT_EQ(callLog(), expected);
}

// The two reparse tags whose targets are followed; any other tag stops at the search.
constexpr DWORD symbolicLink = 0xA000000C;
constexpr DWORD mountPoint = 0xA0000003;

// For followed tags, the link's own directory attribute does not count: DirectoryLinkToFile passes
// and LinkToDirectory is refused. For other tags, the entry's own attributes decide, so
// OtherTagFile passes although its target is a directory.
INSTANTIATE_TEST_SUITE_P(
    Tags, WindowsLayerFileCheckLink,
    ::testing::Values(
        LinkCase{"LinkToFile", symbolicLink, 0, FILE_ATTRIBUTE_ARCHIVE, true, "passes"},
        LinkCase{"LinkToDirectory", symbolicLink, 0, FILE_ATTRIBUTE_DIRECTORY, true, "permission denied"},
        LinkCase{"DirectoryLinkToFile", symbolicLink, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE, true,
                 "passes"},
        LinkCase{"MountPointToDirectory", mountPoint, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY, true,
                 "permission denied"},
        LinkCase{"MountPointToFile", mountPoint, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_NORMAL, true, "passes"},
        LinkCase{"OtherTagFile", 0x8000001B, 0, FILE_ATTRIBUTE_DIRECTORY, false, "passes"},
        LinkCase{"OtherTagDirectory", 0x9000001A, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE, false,
                 "permission denied"}),
    caseName);

TEST_F(WindowsLayerFileCheck, LinkTagWithoutTheReparseAttributeIsNotFollowed)
{
    // The tag counts only when the found entry carries the reparse attribute; here it does not, so
    // the directory target is never looked at.
    DiskEntry& entry = disk().entries[agentUnits];
    entry.attributes = fails(ERROR_ACCESS_DENIED);
    entry.found = succeeds(FILE_ATTRIBUTE_ARCHIVE);
    entry.tag = symbolicLink;
    entry.target = succeeds(FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(checkMessage(agent), "passes");
    EXPECT_EQ(callLog(), (std::vector<std::string>{queried, searched, "FindClose find"}));
}

TEST_F(WindowsLayerFileCheck, TargetThatCannotBeOpenedFailsWithCreateFile)
{
    disk().entries[agentUnits] = link(symbolicLink, 0, FILE_ATTRIBUTE_ARCHIVE);
    // A failed open yields no handle, so the log ends at the open and nothing is closed.
    disk().entries[agentUnits].opened = fails(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(checkMessage(agent), "CreateFile " + agent + ": " + systemText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(callLog(), (std::vector<std::string>{queried, searched, "FindClose find", opened}));
}

TEST_F(WindowsLayerFileCheck, TargetThatCannotBeDescribedFailsAndIsClosed)
{
    disk().entries[agentUnits] = link(mountPoint, FILE_ATTRIBUTE_DIRECTORY, 0);
    // The target handle is still closed after GetFileInformationByHandle fails.
    disk().entries[agentUnits].target = fails(ERROR_INVALID_FUNCTION);
    EXPECT_EQ(checkMessage(agent), "GetFileInformationByHandle " + agent + ": " + systemText(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(callLog(), (std::vector<std::string>{queried, searched, "FindClose find", opened,
                                                   "GetFileInformationByHandle target", "CloseHandle target"}));
}

TEST_F(WindowsLayerFileCheck, FailuresThatLeaveTheLastErrorAtZeroAreInvalidArgument)
{
    // Both steps of following a link map a zero code to "invalid argument", despite the nonzero
    // last error left before each check.
    disk().entries[agentUnits] = link(symbolicLink, 0, 0);
    disk().entries[agentUnits].opened = fails(0);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(checkMessage(agent), "CreateFile " + agent + ": invalid argument");

    callLog().clear();
    disk().entries[agentUnits] = link(symbolicLink, 0, 0);
    disk().entries[agentUnits].target = fails(0);
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(checkMessage(agent), "GetFileInformationByHandle " + agent + ": invalid argument");
}

// A path of `bytes` bytes: C:\, directories, and the agent's name.
std::string pathOfBytes(std::size_t bytes, const std::string& directory = "d")
{
    // The first loop adds "\d" while a whole element still leaves room for the name, and the
    // second pads with x up to exactly bytes. For 20: 2+15+1+1=19 fits, giving "C:\d"; 21 does
    // not; padding gives "C:\dx", and the name brings it to 20.
    std::string path = "C:";
    const std::string name = "\\morvu-saml.exe";
    while (path.size() + name.size() + 1 + directory.size() <= bytes) path += "\\" + directory;
    while (path.size() + name.size() < bytes) path += "x";
    return path + name;
}


struct LongPathCase {
    const char* name;
    std::string path;
    std::u16string handedOver;
};
void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerFileCheckLongPath : public WindowsLayerFileCheck,
                                      public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(WindowsLayerFileCheckLongPath, IsHandedOverInExtendedLengthForm)
{
    const LongPathCase& c = GetParam();
    // The entry is keyed by the form checkFile must hand over, so a path in any other form finds
    // no entry.
    disk().entries[c.handedOver] = link(symbolicLink, 0, FILE_ATTRIBUTE_DIRECTORY);
    // the message names the path as it was asked for
    EXPECT_EQ(checkMessage(c.path), "permission denied");
    // The log prints the handed-over path converted back to UTF-8.
    const std::string name = utf8(c.handedOver);
    EXPECT_EQ(callLog(), (std::vector<std::string>{
                             "GetFileAttributesExW " + name + " 0",
                             "FindFirstFileW " + name,
                             "FindClose find",
                             "CreateFileW " + name + " 0x0 0x0 NULL 3 0x2000000 NULL",
                             "GetFileInformationByHandle target",
                             "CloseHandle target",
                         }));
}

const std::string path247 = pathOfBytes(247);
const std::string path248 = pathOfBytes(248);
const std::string path600 = pathOfBytes(600);
// 2-byte characters: 248 bytes in fewer than 248 units
const std::string accented248 = pathOfBytes(248, "\xC3\xA9");
// A "." element is dropped before the prefix is added; a ".." element leaves the whole path
// without a prefix, and a share path is never prefixed.
const std::string withDots = "C:\\Tools\\.\\" + pathOfBytes(300).substr(3);
const std::string withParent = "C:\\Tools\\..\\" + pathOfBytes(300).substr(3);
const std::string share = "\\\\server\\share\\" + pathOfBytes(300).substr(3);

std::u16string units(const std::string& text) { return utf16(text); }
std::u16string extended(const std::string& text) { return u"\\\\?\\" + utf16(text); }

INSTANTIATE_TEST_SUITE_P(
    Lengths, WindowsLayerFileCheckLongPath,
    ::testing::Values(LongPathCase{"Bytes247", path247, units(path247)},
                      LongPathCase{"Bytes248", path248, extended(path248)},
                      LongPathCase{"Bytes600", path600, extended(path600)},
                      LongPathCase{"AccentedBytes248", accented248, extended(accented248)},
                      LongPathCase{"DotElementsDropped", withDots,
                                   extended("C:\\Tools\\" + pathOfBytes(300).substr(3))},
                      LongPathCase{"ParentElementKept", withParent, units(withParent)},
                      LongPathCase{"ShareUnchanged", share, units(share)}),
    caseName);

TEST_F(WindowsLayerFileCheck, LongPathFailureNamesThePathAsAskedFor)
{
    // path248 has no entry on the fake disk, so the search reports file-not-found; the message
    // names the path as it was given, while the query received the prefixed form.
    EXPECT_EQ(checkMessage(path248), "FindFirstFile " + path248 + ": " + systemText(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(logOf("GetFileAttributesExW"),
              std::vector<std::string>{"GetFileAttributesExW \\\\?\\" + path248 + " 0"});
}

TEST_F(WindowsLayerFileCheck, NonAsciiPathReachesTheSystemInUtf16)
{
    const std::string path = "C:\\caf\xC3\xA9\\\xF0\x9F\x98\x80\\a\xFF.exe";
    // Each UTF-8 sequence arrives as UTF-16: the two-byte é as one unit, the four-byte sequence as
    // a surrogate pair, and the invalid \xFF byte as U+FFFD.
    disk().entries[u"C:\\caf\u00e9\\\xD83D\xDE00\\a\xFFFD.exe"] = plainFile();
    EXPECT_EQ(checkMessage(path), "passes");
}

} // namespace
} // namespace launcher::win::testing
