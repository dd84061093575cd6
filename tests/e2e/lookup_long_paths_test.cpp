// Long paths: agent paths around the length from which the file check hands
// the system the extended-length form, and launchers whose own path needs
// more than the first room of the executable-path query.
//
// Wine's CreateProcessW takes application paths up to 259 units only (and
// brings the caller down from 1,028 on), so agents are started from at most
// 259 units, and a launcher in a deeper directory is started as a shell
// would start it.
#include <gtest/gtest.h>

#include "tests/e2e/lookup_fixtures.hpp"

namespace launcher::e2e::lookup {
namespace {

class LookupAgentPathLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LookupAgentPathLength, AgentIsFoundAndStarted)
{
    const std::size_t length = GetParam();
    TempDir base(L"long");
    const std::wstring dir = directoryForLength(base.path(), length, agentName);
    const std::wstring agentExe = dir + L"\\" + agentName;
    ASSERT_EQ(utf8(agentExe).size(), length);
    copyFile(builtLauncher(), verbatim(dir + L"\\launcher.exe"));
    copyFile(builtAgent(), verbatim(agentExe));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(dir + L"\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(agentExe), option}));
    EXPECT_EQ(report.module, utf8(agentExe));
}

// 247 is the last length checked with the path as it is.
INSTANTIATE_TEST_SUITE_P(Bytes, LookupAgentPathLength, ::testing::Values(247, 248, 250, 259),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(LookupLongPaths, ManyBytesInFewUnits)
{
    // 20 two-byte letters: the agent's path is 250 bytes in 230 UTF-16 units.
    TempDir base(L"bytes");
    const std::wstring letters = base / std::wstring(20, L'\u00e9');
    makeDirectory(letters);
    const std::wstring dir = directoryForLength(letters, 230, agentName);
    const std::wstring agentExe = dir + L"\\" + agentName;
    ASSERT_EQ(utf8(agentExe).size(), 250u);
    copyFile(builtLauncher(), verbatim(dir + L"\\launcher.exe"));
    copyFile(builtAgent(), verbatim(agentExe));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(dir + L"\\launcher.exe"), report));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(agentExe), option}));
}

TEST(LookupLongPaths, DoubledExtensionReaches259)
{
    TempDir base(L"ext");
    const std::wstring dir = directoryForLength(base.path(), 255, agentName);
    const std::wstring agentExe = dir + L"\\" + agentName;
    const std::wstring found = agentExe + L".exe";
    ASSERT_EQ(found.size(), 259u);
    copyFile(builtLauncher(), verbatim(dir + L"\\launcher.exe"));
    copyFile(builtAgent(), verbatim(found));

    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(dir + L"\\launcher.exe"), report));
    EXPECT_EQ(report.module, utf8(found));
    EXPECT_EQ(report.argv, (std::vector<std::string>{utf8(agentExe), option}));
}

TEST(LookupLongPaths, AgentLongerThanWineStartsIsFoundThenRefused)
{
    // The file check passes (the message is no "exec: " one); only the
    // start is refused. Which code Wine's CreateProcessW gives for such a
    // path depends on what its caller left on the stack (2 and 123 were
    // seen for the same path), so the message is pinned up to the text.
    TempDir base(L"refused");
    const std::wstring dir = directoryForLength(base.path(), 300, agentName);
    const std::wstring agentExe = dir + L"\\" + agentName;
    copyFile(builtLauncher(), verbatim(dir + L"\\launcher.exe"));
    copyFile(builtAgent(), verbatim(agentExe));

    const Outcome outcome = startFromShell(dir + L"\\launcher.exe");
    EXPECT_TRUE(failedWithMessageStarting(outcome, "fork/exec " + utf8(agentExe) + ": "));
}

// The launcher's own path in UTF-16 units: 1,023 fits the first room of
// 1,024 units with its closing zero, 1,024 fills it and is asked again, and
// so on at 2,048. From 1,038 on, a cut answer taken as whole would name
// another directory; below that the cut may fall inside "\launcher.exe"
// and change nothing.
class LookupDeepLauncher : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LookupDeepLauncher, MessageNamesTheWholePath)
{
    TempDir base(L"deep");
    const std::wstring dir = directoryForLength(base.path(), GetParam(), L"launcher.exe");
    const std::wstring launcher = dir + L"\\launcher.exe";
    ASSERT_EQ(launcher.size(), GetParam());
    copyFile(builtLauncher(), verbatim(launcher));

    const Outcome outcome = startFromShell(launcher);
    EXPECT_TRUE(failedWith(outcome, "exec: " + quotedPlainPath(dir + L"\\" + agentName) + ": file does not exist"));
}

INSTANTIATE_TEST_SUITE_P(Units, LookupDeepLauncher, ::testing::Values(1023, 1024, 1025, 1038, 2047, 2048, 2049, 3100),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Units" + std::to_string(info.param);
                         });

// U+1F600 in the launcher's path with its high half as the last unit of the
// first room of 1,024: where the cut answer ends with the high half alone
// (Wine fills all 1,024 units and writes no zero; Windows ends a cut answer
// with a zero, one unit earlier).
class LookupDeepLauncherPair : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LookupDeepLauncherPair, PairAcrossTheEndOfTheFirstRoomComesOutWhole)
{
    const std::size_t highHalf = GetParam(); // counted from 0
    TempDir base(L"pair");
    const std::wstring upper = directoryForLength(base.path(), highHalf, L"x");
    const std::wstring dir = upper + L"\\x\xD83D\xDE00";
    ASSERT_EQ(dir[highHalf], L'\xD83D');
    ASSERT_TRUE(CreateDirectoryW(verbatim(dir).c_str(), nullptr));
    const std::wstring launcher = dir + L"\\launcher.exe";
    copyFile(builtLauncher(), verbatim(launcher));

    const Outcome outcome = startFromShell(launcher);
    EXPECT_TRUE(failedWith(outcome, "exec: \"" + doubledBackslashes(upper) + "\\\\x\xF0\x9F\x98\x80\\\\morvu-saml.exe\""
                                    ": file does not exist"));
}

INSTANTIATE_TEST_SUITE_P(Units, LookupDeepLauncherPair, ::testing::Values(1022, 1023),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "HighHalfAt" + std::to_string(info.param);
                         });

} // namespace
} // namespace launcher::e2e::lookup
