/*
 * Tests launcher::Error. Only a default-built Error is empty; every other one tests true.
 * message() renders a chain of operations, lookups, exit statuses and texts, and calls the
 * function it is given only where a system code sits. code() reports the system code at the end of
 * the chain, or 0 when there is none. fakeSystemMessage writes a code as "<text of N>" so the
 * expected strings are fixed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"

using launcher::Error;

namespace {

// Putting the number in the text shows where in the message the system text landed.
std::string fakeSystemMessage(std::uint32_t code) { return "<text of " + std::to_string(code) + ">"; }

// This counter is shared across tests, so the test that reads it resets it first.
int systemMessageCalls = 0;
std::string countingSystemMessage(std::uint32_t code)
{
    ++systemMessageCalls;
    return fakeSystemMessage(code);
}

} // namespace

TEST(Error, EmptyMeansSuccess)
{
    // systemCode(0) and text("") still count as errors; only Error() tests false.
    EXPECT_FALSE(Error());
    EXPECT_TRUE(Error::systemCode(0));
    EXPECT_TRUE(Error::text(""));
}

TEST(Error, Messages)
{
    const std::string agent = R"(C:\Tools\morvu-saml.exe)";
    struct Case {
        const char* what;
        Error error;
        std::string message;
        std::uint32_t code;
    };
    const std::vector<Case> cases = {
        {"system code", Error::systemCode(2), "<text of 2>", 2},
        {"text", Error::text("file does not exist"), "file does not exist", 0},
        {"operation", Error::operation("read", "/dev/stdin", Error::systemCode(6)), "read /dev/stdin: <text of 6>", 6},
        {"operation on a text", Error::operation("open", "NUL", Error::text("permission denied")),
         "open NUL: permission denied", 0},
        {"nested operations",
         Error::operation("fork/exec", agent, Error::operation("open", "NUL", Error::systemCode(5))),
         "fork/exec " + agent + ": open NUL: <text of 5>", 5},
        {"system call", Error::systemCall("WaitForSingleObject", 6), "WaitForSingleObject: <text of 6>", 6},
        {"lookup", Error::lookup(agent, Error::text("file does not exist")),
         R"(exec: "C:\\Tools\\morvu-saml.exe": file does not exist)", 0},
        {"lookup of a missing file with no extensions",
         Error::lookup(agent, Error::operation("FindFirstFile", agent, Error::systemCode(2))),
         R"(exec: "C:\\Tools\\morvu-saml.exe": FindFirstFile C:\Tools\morvu-saml.exe: <text of 2>)", 2},
        {"lookup of a name with a no-break space",
         Error::lookup("C:\\a\xC2\xA0" "b\\morvu-saml.exe", Error::text("permission denied")),
         R"(exec: "C:\\a\u00a0b\\morvu-saml.exe": permission denied)", 0},
        {"fork/exec with the platform's invalid-argument code",
         Error::operation("fork/exec", agent, Error::systemCode(launcher::invalidArgumentCode)),
         "fork/exec " + agent + ": <text of 536870951>", 0x20000027},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.error);
        EXPECT_EQ(c.error.message(fakeSystemMessage), c.message);
        // A chain that ends in text has code 0 even under several operations.
        EXPECT_EQ(c.error.code(), c.code);
    }
}

TEST(Error, ExitStatusIsASigned32BitNumber)
{
    struct Case {
        std::uint32_t exitCode;
        std::string message;
    };
    // Exit codes print as signed 32-bit numbers: 0xC0000005 gives -1073741819, 0xFFFFFFFF gives
    // -1, and 0x80000000 gives the smallest int32.
    const std::vector<Case> cases = {
        {1, "exit status 1"},
        {3, "exit status 3"},
        {259, "exit status 259"},
        {0x7FFFFFFF, "exit status 2147483647"},
        {0xC0000005, "exit status -1073741819"},
        {0xFFFFFFFF, "exit status -1"},
        {0x80000000, "exit status -2147483648"},
    };
    for (const Case& c : cases) {
        const Error e = Error::exitStatus(c.exitCode);
        EXPECT_EQ(e.message(fakeSystemMessage), c.message);
        // An exit status holds no system code, so code() stays 0 even for nonzero exit codes.
        EXPECT_EQ(e.code(), 0u); // no system code behind it
    }
}

TEST(Error, WrappingLeavesTheCauseAsItWas)
{
    const Error cause = Error::operation("open", "NUL", Error::systemCode(5));
    const Error wrapped = Error::operation("fork/exec", "x", cause);
    // Building wrapped must not change the message of the cause it was built from.
    EXPECT_EQ(cause.message(fakeSystemMessage), "open NUL: <text of 5>");
    EXPECT_EQ(wrapped.message(fakeSystemMessage), "fork/exec x: open NUL: <text of 5>");
}

TEST(Error, SystemMessageIsAskedOnlyForACode)
{
    // The counter is reset here because other tests may already have called countingSystemMessage.
    systemMessageCalls = 0;
    (void)Error::text("file does not exist").message(countingSystemMessage);
    (void)Error::exitStatus(3).message(countingSystemMessage);
    (void)Error::lookup("x", Error::text("file does not exist")).message(countingSystemMessage);
    // Text, exit status, and a lookup of a text hold no code, so none of them may call the
    // function.
    EXPECT_EQ(systemMessageCalls, 0);
    (void)Error::operation("read", "/dev/stdin", Error::systemCode(6)).message(countingSystemMessage);
    // One code in the chain means exactly one call.
    EXPECT_EQ(systemMessageCalls, 1);
}
