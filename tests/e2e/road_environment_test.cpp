// The agent's environment: the launcher's own, each name once. A name met
// again (in any case) keeps the place of its first entry and takes the text
// of its last; entries that begin with "=" all count as one name; entries
// without "=" are no names and all stay.
#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

#include "tests/e2e/road_support.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e {
namespace {

// Wine puts entries of its own (WINE…, SystemDrive, SystemRoot) into the
// environment of every process it starts, whatever block it was given. What
// they are is learned by starting the sample agent directly with an empty
// block; a launcher that passes its environment on unchanged leaves them as
// they are, at the end.
const std::vector<std::string>& systemAdditions()
{
    static const std::vector<std::string> additions = [] {
        Launch direct;
        direct.exe = builtAgent();
        direct.environment = std::vector<std::wstring>{};
        const Outcome o = run(direct);
        const auto report = testing::parseAgentReport(o.out);
        if (!report) throw std::runtime_error("the sample agent gave no report: " + o.out);
        return report->env;
    }();
    return additions;
}

std::vector<std::string> withSystemAdditions(const std::vector<std::wstring>& entries)
{
    std::vector<std::string> out;
    for (const std::wstring& e : entries) out.push_back(utf8(e));
    out.insert(out.end(), systemAdditions().begin(), systemAdditions().end());
    return out;
}

struct EnvironmentCase {
    const char* name;
    std::vector<std::wstring> given;   // the launcher's whole environment
    std::vector<std::wstring> expected; // the agent's whole environment
};
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.name; }

class RoadEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(RoadEnvironment, ReachesTheAgentOncePerName)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/env"});
    l.environment = GetParam().given;
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    EXPECT_EQ(ran.report.env, withSystemAdditions(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadEnvironment,
    ::testing::Values(
        EnvironmentCase{"NameInTwoCases",
                        {L"ALPHA=1", L"Path=a", L"BETA=2", L"PATH=b", L"GAMMA=3"},
                        {L"ALPHA=1", L"PATH=b", L"BETA=2", L"GAMMA=3"}},
        EnvironmentCase{"NameThreeTimesTakesTheLast",
                        {L"path=1", L"X=0", L"Path=2", L"Y=", L"PATH=3"},
                        {L"PATH=3", L"X=0", L"Y="}},
        EnvironmentCase{"EqualsEntriesCountAsOneName",
                        {L"=C:=C:\\a", L"ALPHA=1", L"=D:=D:\\b", L"BETA=2", L"=ExitCode=00000000"},
                        {L"=ExitCode=00000000", L"ALPHA=1", L"BETA=2"}},
        EnvironmentCase{"EntriesWithoutEqualsAllStay",
                        {L"ALPHA=1", L"NOEQUALS", L"BETA=2", L"NOEQUALS"},
                        {L"ALPHA=1", L"NOEQUALS", L"BETA=2", L"NOEQUALS"}},
        EnvironmentCase{"ValueWithEqualsSigns", {L"A=b=c", L"a=d=e"}, {L"a=d=e"}},
        EnvironmentCase{"NonAsciiNamesByUnicodeLowerCase",
                        {L"\u00C4RGER=1", L"\u00E4rger=2", L"\u03A3X=3", L"\u03C3X=4", L"\u03C2X=5"},
                        {L"\u00E4rger=2", L"\u03C3X=4", L"\u03C2X=5"}},
        EnvironmentCase{"KelvinSignLowersToK", {L"\u212A=1", L"X=0", L"k=2"}, {L"k=2", L"X=0"}},
        EnvironmentCase{"NothingAddedNothingSorted",
                        {L"ZED=1", L"alpha=2", L"MORVU=3"},
                        {L"ZED=1", L"alpha=2", L"MORVU=3"}}),
    testing::caseName);

// An empty environment still starts the agent, which then has none beyond
// what the system gives every process.
TEST(RoadEnvironmentEmpty, AgentStartsWithNoEnvironment)
{
    Installation inst;
    Launch l = launchOf(inst, {"https://idp.example/bare"});
    l.environment = std::vector<std::wstring>{};
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    EXPECT_EQ(ran.report.env, systemAdditions());
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[1], "--idpUrl=https://idp.example/bare");
}

// With no PATHEXT at all the default extensions apply: an agent that exists
// only with ".exe" appended is found, and argument zero stays the plain name.
TEST(RoadEnvironmentEmpty, MissingPathextMeansTheDefaultExtensions)
{
    Installation inst(L"inst", false);
    copyFile(builtAgent(), inst.agent + L".exe");
    Launch l = launchOf(inst, {"https://idp.example/ext"});
    l.environment = std::vector<std::wstring>{};
    AgentRun ran;
    ASSERT_TRUE(runsAgent(l, ran));
    EXPECT_EQ(ran.report.module, utf8(inst.agent + L".exe"));
    ASSERT_EQ(ran.report.argv.size(), 2u);
    EXPECT_EQ(ran.report.argv[0], utf8(inst.agent));
}

} // namespace
} // namespace launcher::e2e
