// Which file beside the launcher is started: the joined path itself, then
// the path with each extension of PATHEXT appended; a directory never
// counts; and what the message says when nothing passes.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/e2e/lookup_fixtures.hpp"
#include "tests/support/case_name.hpp"

namespace launcher::e2e::lookup {
namespace {

// What lies beside the launcher.
enum class Kind {
    agent,     // a copy of the sample agent
    batch,     // a batch file that echoes its own name and its arguments
    directory, // an empty directory
    text,      // a file that is no program
};
struct Entry {
    std::wstring name;
    Kind kind;
};

enum class Ends {
    agent,            // `started` ran as the agent
    batch,            // the batch file `started` ran and echoed
    batchAsStarted,   // the batch file `started` was handed to the system
    fileDoesNotExist, // no candidate passed
    findFirstFile,    // the empty list: the path's own check failed
    permissionDenied, // the empty list: the path is a directory
    refused,          // `started` passed the check, and the system would not start it
};

struct SearchCase {
    const char* name;
    std::optional<std::wstring> pathext; // nullopt: no such variable
    std::vector<Entry> beside;
    Ends ends;
    std::wstring started;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

std::string batchOutput(const std::wstring& name) { return "from " + utf8(name) + " " + option + "\r\n"; }

// The system runs a batch file through cmd.exe, which takes the command
// line, not the file the launcher named, and so looks for argument zero
// once more by its own reading of PATHEXT. Whatever the launcher hands
// over must end as that same start made directly.
void expectAsStartedDirectly(const Outcome& outcome, const std::wstring& batch, const std::string& agentExe,
                             const std::vector<std::wstring>& environment)
{
    const Outcome direct = startAs(batch, wide(agentExe + " " + option), environment);
    EXPECT_EQ(outcome.out, direct.out);
    if (direct.exitCode == 0) {
        EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
        EXPECT_EQ(outcome.err, "");
    } else {
        EXPECT_TRUE(failedWith(outcome, "exit status " + std::to_string(static_cast<std::int32_t>(direct.exitCode))));
    }
}

void place(const std::wstring& dir, const Entry& entry)
{
    const std::wstring path = dir + L"\\" + entry.name;
    switch (entry.kind) {
    case Kind::agent: copyFile(builtAgent(), path); break;
    case Kind::batch: writeFile(path, "@echo from " + utf8(entry.name) + " %*\r\n"); break;
    case Kind::directory: makeDirectory(path); break;
    case Kind::text: writeFile(path, "no program\r\n"); break;
    }
}

void checkSearch(const SearchCase& c)
{
    Installation inst(L"search", false);
    for (const Entry& entry : c.beside) place(inst.dir.path(), entry);
    const std::vector<std::wstring> environment = environmentWithPathext(c.pathext);
    const Outcome outcome = start(inst.launcher, environment);

    const std::string agentExe = utf8(inst.agent);
    const std::string lookupHead = "exec: " + quotedPlainPath(inst.agent) + ": ";
    const std::wstring startedPath = inst.dir / c.started;
    switch (c.ends) {
    case Ends::agent: {
        testing::AgentReport report;
        ASSERT_TRUE(ranAgent(outcome, report));
        EXPECT_EQ(report.module, utf8(startedPath));
        // Argument zero stays the joined path, whatever file was found.
        EXPECT_EQ(report.argv, (std::vector<std::string>{agentExe, option}));
        break;
    }
    case Ends::batch:
        EXPECT_EQ(outcome.out, batchOutput(c.started));
        expectAsStartedDirectly(outcome, startedPath, agentExe, environment);
        break;
    case Ends::batchAsStarted: expectAsStartedDirectly(outcome, startedPath, agentExe, environment); break;
    case Ends::fileDoesNotExist: EXPECT_TRUE(failedWith(outcome, lookupHead + "file does not exist")); break;
    case Ends::findFirstFile:
        EXPECT_TRUE(failedWith(outcome, lookupHead + "FindFirstFile " + agentExe + ": " +
                                            systemMessage(findFirstFileCode(inst.agent))));
        break;
    case Ends::permissionDenied: EXPECT_TRUE(failedWith(outcome, lookupHead + "permission denied")); break;
    case Ends::refused:
        EXPECT_TRUE(failedWith(outcome, "fork/exec " + utf8(startedPath) + ": " +
                                            systemMessage(createProcessCode(startedPath))));
        break;
    }
}

const Entry agentItself{agentName, Kind::agent};
const Entry exeExe{L"morvu-saml.exe.exe", Kind::agent};
const Entry exeCom{L"morvu-saml.exe.com", Kind::agent};
const Entry exeBat{L"morvu-saml.exe.bat", Kind::batch};
const Entry agentDirectory{agentName, Kind::directory};

// --- PATHEXT -------------------------------------------------------------------------

const SearchCase pathextCases[] = {
    {"UpperCaseListFindsTheBatchFile", L".EXE;.BAT", {exeBat}, Ends::batch, exeBat.name},
    // cmd.exe appends EXE and BAT without a dot and finds nothing: the
    // batch file the launcher found ends as cmd.exe ends when started so.
    {"ItemsWithoutDotAndEmptyItems", L"EXE;;BAT", {exeBat}, Ends::batchAsStarted, exeBat.name},
    {"ItemsWithoutDotAndEmptyItemsFindTheProgram", L"COM;;EXE", {exeExe}, Ends::agent, exeExe.name},
    // The module name is the name the launcher asked for: lower-cased.
    {"ListOrderExeFirst", L".EXE;.BAT", {exeExe, exeBat}, Ends::agent, exeExe.name},
    {"ListOrderBatFirst", L".BAT;.EXE", {exeExe, exeBat}, Ends::batch, exeBat.name},
    {"LowerCasingBeyondAscii", L".\u00c9XE", {{L"morvu-saml.exe.\u00e9xe", Kind::agent}}, Ends::agent,
     L"morvu-saml.exe.\u00e9xe"},
    {"ListWithoutExeReplacesTheDefault", L".TXT", {exeExe}, Ends::fileDoesNotExist, L""},
    {"PathItselfBeforeAnyExtension", L".EXE", {agentItself, exeExe}, Ends::agent, agentName},
    {"PathItselfEvenWhenItsExtensionIsNotListed", L".BAT", {agentItself}, Ends::agent, agentName},
    {"EmptyValueMeansTheDefaultList", L"", {exeExe}, Ends::agent, exeExe.name},
    {"NoVariableAndNoAgent", std::nullopt, {}, Ends::fileDoesNotExist, L""},
    {"SemicolonAndNoAgent", L";", {}, Ends::findFirstFile, L""},
    {"SemicolonsOnlyAndNoAgent", L";;;", {}, Ends::findFirstFile, L""},
    {"SemicolonAndAgent", L";", {agentItself}, Ends::agent, agentName},
    {"SemicolonTriesNoExtension", L";", {exeExe}, Ends::findFirstFile, L""},
};

class LookupPathext : public ::testing::TestWithParam<SearchCase> {};
TEST_P(LookupPathext, Search) { checkSearch(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Lists, LookupPathext, ::testing::ValuesIn(pathextCases), testing::caseName);

// --- the file check ------------------------------------------------------------------

const SearchCase fileCheckCases[] = {
    {"DirectoryDoesNotCount", std::nullopt, {agentDirectory}, Ends::fileDoesNotExist, L""},
    {"DirectoryWithTheEmptyList", L";", {agentDirectory}, Ends::permissionDenied, L""},
    {"DirectoryThenTheExtensions", std::nullopt, {agentDirectory, exeExe}, Ends::agent, exeExe.name},
    {"OnlyTheDoubledExtension", std::nullopt, {exeExe}, Ends::agent, exeExe.name},
    // A .com that is a PE file starts like any program.
    {"ComBeforeExe", std::nullopt, {exeCom, exeExe}, Ends::agent, exeCom.name},
    {"DirectoryAmongTheExtensions", std::nullopt, {{L"morvu-saml.exe.com", Kind::directory}, exeExe}, Ends::agent,
     exeExe.name},
    // The check looks at the entry, not its content: the search ends there.
    {"FileThatIsNoProgram", std::nullopt, {{agentName, Kind::text}, exeExe}, Ends::refused, agentName},
};

class LookupFileCheck : public ::testing::TestWithParam<SearchCase> {};
TEST_P(LookupFileCheck, Search) { checkSearch(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Entries, LookupFileCheck, ::testing::ValuesIn(fileCheckCases), testing::caseName);

TEST(LookupFileCheck, ReadOnlyHiddenSystemAgentStillCounts)
{
    Installation inst(L"attributes");
    ASSERT_TRUE(SetFileAttributesW(inst.agent.c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    testing::AgentReport report;
    ASSERT_TRUE(ranAgent(start(inst.launcher), report));
    EXPECT_EQ(report.module, utf8(inst.agent));
}

} // namespace
} // namespace launcher::e2e::lookup
