// Symbolic links, made on the Unix side (CreateSymbolicLinkW under Wine
// reports success and makes nothing). Wine shows a link to a file as the
// file itself, a link to a directory as a directory with the reparse-point
// attribute and no reparse tag, and a dangling link as nothing at all.
#include <gtest/gtest.h>

#include "tests/e2e/lookup_fixtures.hpp"

namespace launcher::e2e::lookup {
namespace {

TEST(LookupLinks, AgentThroughALinkToAFileStarts)
{
    Installation inst(L"filelink", false);
    TempDir real(L"real");
    copyFile(builtAgent(), real / L"agent-itself.exe");
    SymbolicLink link(inst.agent, unixPath(real / L"agent-itself.exe"));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(inst.launcher), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(inst.agent), option}));
    // Started under the link's name, not its target's.
    EXPECT_EQ(report.module, utf8(inst.agent));
}

TEST(LookupLinks, DanglingLinkDoesNotExist)
{
    Installation inst(L"dangling", false);
    SymbolicLink link(inst.agent, unixPath(inst.dir.path()) + "/nowhere.exe");
    EXPECT_TRUE(failedWith(start(inst.launcher), "exec: " + quotedPlainPath(inst.agent) + ": file does not exist"));
}

TEST(LookupLinks, DanglingLinkWithTheEmptyListNamesFindFirstFile)
{
    Installation inst(L"dangling", false);
    SymbolicLink link(inst.agent, unixPath(inst.dir.path()) + "/nowhere.exe");
    EXPECT_TRUE(failedWith(start(inst.launcher, environmentWithPathext(L";")),
                           "exec: " + quotedPlainPath(inst.agent) + ": FindFirstFile " + utf8(inst.agent) + ": " +
                               systemMessage(findFirstFileCode(inst.agent))));
}

TEST(LookupLinks, LinkToADirectoryDoesNotCount)
{
    Installation inst(L"dirlink", false);
    TempDir target(L"target");
    SymbolicLink link(inst.agent, unixPath(target.path()));
    EXPECT_TRUE(failedWith(start(inst.launcher), "exec: " + quotedPlainPath(inst.agent) + ": file does not exist"));
}

TEST(LookupLinks, LinkToADirectoryWithTheEmptyListIsPermissionDenied)
{
    Installation inst(L"dirlink", false);
    TempDir target(L"target");
    SymbolicLink link(inst.agent, unixPath(target.path()));
    EXPECT_TRUE(failedWith(start(inst.launcher, environmentWithPathext(L";")),
                           "exec: " + quotedPlainPath(inst.agent) + ": permission denied"));
}

TEST(LookupLinks, LinkToADirectoryThenTheExtensions)
{
    Installation inst(L"dirlink", false);
    TempDir target(L"target");
    SymbolicLink link(inst.agent, unixPath(target.path()));
    copyFile(builtAgent(), inst.agent + L".exe");

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(inst.launcher), report));
    EXPECT_EQ(report.module, utf8(inst.agent + L".exe"));
}

// The launcher's own path is taken as reported, links not resolved: the
// agent is looked for beside the name the launcher was started under.
TEST(LookupLinks, LauncherInALinkedDirectory)
{
    TempDir base(L"linked");
    makeDirectory(base / L"real");
    copyFile(builtLauncher(), base / L"real\\launcher.exe");
    copyFile(builtAgent(), base / L"real\\morvu-saml.exe");
    SymbolicLink alias(base / L"alias", unixPath(base / L"real"));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(base / L"alias\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(base / L"alias\\morvu-saml.exe"), option}));
}

TEST(LookupLinks, LauncherThroughALinkToItsFile)
{
    TempDir base(L"linked");
    makeDirectory(base / L"home");
    makeDirectory(base / L"installed");
    copyFile(builtLauncher(), base / L"home\\launcher.exe"); // no agent here
    copyFile(builtAgent(), base / L"installed\\morvu-saml.exe");
    SymbolicLink launcher(base / L"installed\\launcher.exe", unixPath(base / L"home\\launcher.exe"));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(base / L"installed\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(base / L"installed\\morvu-saml.exe"), option}));
}

} // namespace
} // namespace launcher::e2e::lookup
