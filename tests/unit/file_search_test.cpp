/*
 * Tests fileSearch, which checks a path and then that path with each extension appended, through a
 * FileCheck callback, and returns the first name that checks as a file. FakeDisk builds that
 * callback from sets of files and directories and records every path it is asked about, so tests
 * can assert both the result and the exact order of checks. A path that already ends in an
 * extension is tried first on its own. Directories are passed over. When nothing is found the
 * error is "file does not exist", except with an empty extension list, where the path's own error
 * is kept.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/result_parts.hpp"
#include "core/agent/file_search.hpp"

using launcher::Error;
using launcher::fileSearch;

using launcher::testing::parts;

namespace {

// Writing the code into the text lets the tests tell which error reached the message.
std::string fakeSystemMessage(std::uint32_t code) { return "system message " + std::to_string(code); }

// A directory listing that answers file checks and remembers what was asked.
struct FakeDisk {
    std::set<std::string> files;
    std::set<std::string> directories;
    std::vector<std::string> checked;

    // The callback captures this, so the FakeDisk must outlive every call to it.
    launcher::FileCheck check()
    {
        return [this](const std::string& path) {
            checked.push_back(path);
            // A directory answers with a text error of code 0, a file with an empty Error, and a
            // missing path with FindFirstFile wrapping code 2.
            if (directories.count(path)) return Error::text("permission denied");
            if (files.count(path)) return Error();
            return Error::operation("FindFirstFile", path, Error::systemCode(2));
        };
    }
};

const std::string agent = R"(C:\Tools\morvu-saml.exe)";
const std::vector<std::string> defaults = {".com", ".exe", ".bat", ".cmd"};

// Builds the expected checks for the extension stage: the path with each extension appended, in
// list order.
std::vector<std::string> withExtensions(const std::string& path, const std::vector<std::string>& extensions)
{
    std::vector<std::string> out;
    for (const std::string& x : extensions) out.push_back(path + x);
    return out;
}

} // namespace

TEST(FileSearch, PathWithExtensionIsCheckedFirstAndAlone)
{
    FakeDisk disk;
    disk.files = {agent, agent + ".exe"};
    const auto [found, err] = parts(fileSearch(agent, defaults, disk.check()));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, agent);
    // The path ends in .exe and is a file, so no extension is tried after it.
    EXPECT_EQ(disk.checked, std::vector<std::string>{agent});
}

TEST(FileSearch, ThenEachExtensionAppendedInOrder)
{
    FakeDisk disk;
    disk.files = {agent + ".exe", agent + ".bat"};
    const auto [found, err] = parts(fileSearch(agent, defaults, disk.check()));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, agent + ".exe");
    // The search stops at .exe, so .bat is never checked even though it exists.
    EXPECT_EQ(disk.checked, (std::vector<std::string>{agent, agent + ".com", agent + ".exe"}));
}

TEST(FileSearch, PathWithoutExtensionIsNotCheckedItself)
{
    // Only the dot in the directory name appears here, and the bare path is not checked even
    // though it exists as a file.
    const std::string bare = R"(C:\Tools.d\morvu-saml)"; // the dot is in a directory
    FakeDisk disk;
    disk.files = {bare, bare + ".cmd"};
    const auto [found, err] = parts(fileSearch(bare, defaults, disk.check()));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, bare + ".cmd");
    EXPECT_EQ(disk.checked, withExtensions(bare, defaults));
}

TEST(FileSearch, ExtensionIsAppendedEvenWhenThePathHasIt)
{
    FakeDisk disk;
    disk.files = {agent + ".exe"};
    // The second .exe is never tried because morvu-saml.exe.exe was found first.
    const auto [found, err] = parts(fileSearch(agent, {".exe", ".exe"}, disk.check()));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, agent + ".exe"); // morvu-saml.exe.exe
    EXPECT_EQ(disk.checked, (std::vector<std::string>{agent, agent + ".exe"}));
}

TEST(FileSearch, EmptyListChecksOnlyThePathAndKeepsItsError)
{
    struct Case {
        std::string path;
        bool isFile, isDirectory;
        std::string message; // "" when found
    };
    const std::string bare = R"(C:\Tools\morvu-saml)";
    // With no extensions the path is checked even without one, and a failure returns the check's
    // own error unchanged.
    const std::vector<Case> cases = {
        {agent, true, false, ""},
        {bare, true, false, ""}, // no extension: checked all the same
        {agent, false, false, "FindFirstFile " + agent + ": system message 2"},
        {bare, false, false, "FindFirstFile " + bare + ": system message 2"},
        {agent, false, true, "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.isFile ? " file" : c.isDirectory ? " directory" : " missing"));
        FakeDisk disk;
        if (c.isFile) disk.files = {c.path};
        if (c.isDirectory) disk.directories = {c.path};
        const auto [found, err] = parts(fileSearch(c.path, {}, disk.check()));
        EXPECT_EQ(disk.checked, std::vector<std::string>{c.path});
        if (c.message.empty()) {
            EXPECT_FALSE(err);
            EXPECT_EQ(found, c.path);
        } else {
            ASSERT_TRUE(err);
            EXPECT_EQ(err.message(fakeSystemMessage), c.message);
            // The directory's error is a plain text and so has code 0; a missing path has code 2.
            EXPECT_EQ(err.code(), c.isDirectory ? 0u : 2u);
        }
    }
}

TEST(FileSearch, DirectoryIsPassedOverForALaterExtension)
{
    FakeDisk disk;
    // Both agent and agent.com are directories, so the search goes on to .exe.
    disk.directories = {agent, agent + ".com"};
    disk.files = {agent + ".exe"};
    const auto [found, err] = parts(fileSearch(agent, defaults, disk.check()));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, agent + ".exe");
    EXPECT_EQ(disk.checked, (std::vector<std::string>{agent, agent + ".com", agent + ".exe"}));
}

TEST(FileSearch, NothingFoundIsFileDoesNotExist)
{
    struct Case {
        const char* name;
        std::set<std::string> directories;
    };
    // a directory's "permission denied" is dropped like the other errors
    const std::vector<Case> cases = {
        {"all missing", {}},
        {"the path is a directory", {agent}},
        {"every name a directory", {agent, agent + ".com", agent + ".exe", agent + ".bat", agent + ".cmd"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisk disk;
        disk.directories = c.directories;
        // All five names are checked, and their separate errors give way to one plain text.
        const auto [found, err] = parts(fileSearch(agent, defaults, disk.check()));
        ASSERT_TRUE(err);
        EXPECT_EQ(err.message(fakeSystemMessage), "file does not exist");
        std::vector<std::string> expected{agent};
        for (const std::string& p : withExtensions(agent, defaults)) expected.push_back(p);
        EXPECT_EQ(disk.checked, expected);
    }
}
