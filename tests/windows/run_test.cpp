// A whole run of the command through the layer: the lookup settles the
// file, the start creates it with argument zero unchanged, the wait judges
// it; a failing step ends the run with its one error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "tests/windows/fake_disk.hpp"
#include "tests/windows/fake_processes.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/process.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

// Runs prepareCommand and runCommand end to end over a fake disk and fake processes, with standard
// output given a fake handle. Each test scripts disk entries and process outcomes, then checks the
// returned message and which calls reached the log.
const std::string agent = "C:\\Tools\\morvu-saml.exe";

class WindowsLayerRun : public ::testing::Test {
protected:
    // The body runs after the StandIns member has cleared the handle names, so the "stdout" name
    // given here survives for the whole test.
    WindowsLayerRun()
    {
        useFakeDisk();
        useFakeProcesses();
        nameHandle(output.handle, "stdout");
    }

    std::string runMessage()
    {
        Command c = prepareCommand(agent, {"--idpUrl=https://idp.example/sso"});
        c.stdOut = &output;
        const Error err = runCommand(c);
        return err ? err.message(systemMessage) : "";
    }

    StandIns standIns;
    Stream output{fakeHandle(70), StreamKind::file, "/dev/stdout"};
};

TEST_F(WindowsLayerRun, StartsTheFileFoundWithArgumentZeroUnchanged)
{
    // Only the name with ".exe" added exists, so the lookup has to add the extension; the
    // application is the path that was found, while the command line keeps argument zero exactly
    // as it was given.
    disk().entries[utf16(agent + ".exe")] = plainFile();
    script().exitCode = succeeds(0);
    EXPECT_EQ(runMessage(), "");
    ASSERT_TRUE(script().record);
    EXPECT_EQ(script().record->application, utf16(agent + ".exe"));
    EXPECT_EQ(script().record->commandLine, utf16(agent + " --idpUrl=https://idp.example/sso"));
    EXPECT_EQ(logOf("WaitForSingleObject").size(), 1u);
}

TEST_F(WindowsLayerRun, StartFailureNamesTheFileFoundAndNothingIsWaitedFor)
{
    disk().entries[utf16(agent + ".exe")] = plainFile();
    script().creation = fails(ERROR_BAD_EXE_FORMAT);
    // A failed start names the file that was found, including the added ".exe", and no wait
    // follows.
    EXPECT_EQ(runMessage(), "fork/exec " + agent + ".exe: " + systemText(ERROR_BAD_EXE_FORMAT));
    EXPECT_EQ(logOf("WaitForSingleObject"), std::vector<std::string>{});
}

TEST_F(WindowsLayerRun, MissingAgentOpensNothing)
{
    // With an empty disk the lookup fails before anything is opened; the path is quoted with its
    // backslashes doubled.
    EXPECT_EQ(runMessage(), "exec: \"C:\\\\Tools\\\\morvu-saml.exe\": file does not exist");
    EXPECT_EQ(logOf("CreateFileW"), std::vector<std::string>{});
    EXPECT_EQ(logOf("CreateProcessW"), std::vector<std::string>{});
}

TEST_F(WindowsLayerRun, AgentsExitStatusIsTheRunsError)
{
    disk().entries[utf16(agent)] = plainFile();
    script().exitCode = succeeds(3);
    EXPECT_EQ(runMessage(), "exit status 3");
    // A nonzero status still ends with the wait's 5 ms pause as the last call made.
    EXPECT_EQ(callLog().back(), "Sleep 5");
}

} // namespace
} // namespace launcher::win::testing
