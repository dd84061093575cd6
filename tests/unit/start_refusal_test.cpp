#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/agent/start_refusal.hpp"

using namespace std::string_literals;
using launcher::startRefusal;

namespace {

std::string codeOnly(std::uint32_t code) { return "<" + std::to_string(code) + ">"; }

// "" when the start goes on, else the refusal's message with the code shown
// as <code>.
std::string refusal(const std::string& program, const std::vector<std::string>& arguments)
{
    const launcher::Error err = startRefusal(program, arguments);
    return err ? err.message(codeOnly) : "";
}

const std::string exe = R"(C:\Tools\morvu-saml.exe)";
const std::string bat = R"(C:\Tools\morvu-saml.exe.bat)";
const std::string invalid = "<536870951>"; // the platform's invalid-argument code
const std::string tooLong = "<206>";

// The agent's command: argument zero and the option with the address.
std::vector<std::string> agentCommand(const std::string& argumentZero, const std::string& address)
{
    return {argumentZero, "--idpUrl=" + address};
}

} // namespace

TEST(StartRefusal, WhichStartIsRefusedAndWithWhatError)
{
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        std::string expected; // "" when the start goes on
    };
    const std::vector<Case> cases = {
        {"plain", exe, agentCommand(exe, "https://idp.example/sso"), ""},
        {"empty address", exe, agentCommand(exe, ""), ""},
        {"zero byte in the address", exe, agentCommand(exe, "a\0b"s), "fork/exec " + exe + ": " + invalid},
        {"zero byte in argument zero", exe, agentCommand("C:\\a\0.exe"s, "x"), "fork/exec " + exe + ": " + invalid},
        {"zero byte in the program path", "C:\\a\0.exe"s, agentCommand(exe, "x"),
         "fork/exec C:\\a\0.exe: "s + invalid},
        // characters cmd.exe acts on matter only to a batch file
        {"exe with cmd characters", exe, agentCommand(R"(C:\R&D\morvu-saml.exe)", "a&b|c%d%!e!^()<>\"\r\n"), ""},
        {"batch, plain", bat, agentCommand(exe, "https://idp.example/sso?a=1;b=[2]"), ""},
        {"batch, ampersand in the address", bat, agentCommand(exe, "a&b"), "fork/exec " + bat + ": " + invalid},
        {"batch, line feed in the address", bat, agentCommand(exe, "a\nb"), "fork/exec " + bat + ": " + invalid},
        {"batch, ampersand in argument zero", bat, agentCommand(R"(C:\R&D\morvu-saml.exe)", "x"),
         "fork/exec " + bat + ": " + invalid},
        {"batch, brackets in a quoted argument zero", bat, agentCommand(R"(C:\Tools (x86)\morvu-saml.exe)", "x"), ""},
        {"batch, percent in a quoted argument zero", bat, agentCommand(R"(C:\p %OS% q\morvu-saml.exe)", "x"),
         "fork/exec " + bat + ": " + invalid},
        // a zero byte is told first, whatever else is wrong
        {"batch, zero byte and ampersand", bat, agentCommand(exe, "a&\0"s), "fork/exec " + bat + ": " + invalid},
        // the batch file is the one found, with trailing dots and blanks ignored
        {"batch found as .CMD. ", R"(C:\Tools\morvu-saml.exe.CMD. )", agentCommand(exe, "a|b"),
         R"(fork/exec C:\Tools\morvu-saml.exe.CMD. : )" + invalid},
        {"address too long for any agent", exe, agentCommand(exe, std::string(40000, 'a')),
         "fork/exec " + exe + ": " + tooLong},
        {"address too long for cmd.exe", bat, agentCommand(exe, std::string(9000, 'a')),
         "fork/exec " + bat + ": " + tooLong},
        {"the same address for an exe", exe, agentCommand(exe, std::string(9000, 'a')), ""},
        // a character cmd.exe acts on is told before the length
        {"too long for cmd.exe and unsafe", bat, agentCommand(exe, std::string(9000, '&')),
         "fork/exec " + bat + ": " + invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(c.program, c.arguments), c.expected);
    }
}

// The limits, counted in UTF-16 units of the whole line without its zero:
// 32,766 for any program, 8,189 for a batch file (cmd.exe's 8,191 less the
// two quotes it is handed the line in).
TEST(StartRefusal, LengthLimitsOnBothSides)
{
    struct Case {
        const char* what;
        std::string program;
        std::string filler; // one character of the address
        std::size_t units;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"exe at the limit", exe, "a", 32766, false},
        {"exe one over", exe, "a", 32767, true},
        {"exe, pairs at the limit", exe, "\xF0\x9F\x98\x80", 32766, false},
        {"exe, pairs one over", exe, "\xF0\x9F\x98\x80", 32767, true},
        {"exe, three bytes a unit", exe, "\xE2\x82\xAC", 32766, false},
        {"batch at the limit", bat, "a", 8189, false},
        {"batch one over", bat, "a", 8190, true},
        {"batch, two bytes a unit, at the limit", bat, "\xC3\xA9", 8189, false},
        {"batch, two bytes a unit, one over", bat, "\xC3\xA9", 8190, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // argument zero, the blank and "--idpUrl=", then the address
        std::size_t left = c.units - (exe.size() + 1 + 9);
        const std::size_t unitsPerFiller = c.filler.size() == 4 ? 2 : 1;
        std::string address;
        for (; left >= unitsPerFiller; left -= unitsPerFiller) address += c.filler;
        address += std::string(left, 'a');
        EXPECT_EQ(refusal(c.program, agentCommand(exe, address)),
                  c.refused ? "fork/exec " + c.program + ": " + tooLong : "");
    }
}
