/*
 * Turns the text a sample agent prints into an AgentReport and looks up environment values in it.
 * parseAgentReport skips to the first "command-line: ", then reads whole lines, dropping a
 * trailing carriage return, and fills fields by their prefix until a line reads "end". unescape
 * restores each value's bytes, and environmentValue searches the collected env entries by name
 * without regard to ASCII case.
 */
#include "tests/support/agent_report.hpp"

#include <cctype>

namespace launcher::testing {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads "\\" as one backslash and "\x" with two hex digits of either case as that byte. Any other
// backslash stays as written, so a trailing "\x4" remains four characters.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hexValue(text[i + 2]) >= 0 &&
                   hexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Sets value only when the line begins with key; the rest of the line is unescaped.
bool takeField(std::string_view line, std::string_view key, std::string& value)
{
    if (line.substr(0, key.size()) != key) return false;
    value = unescape(line.substr(key.size()));
    return true;
}

} // namespace

std::optional<AgentReport> parseAgentReport(std::string_view text)
{
    const std::size_t start = text.find("command-line: ");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    AgentReport report;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // A last line with no newline counts as cut short, even when it reads "end".
        if (end == std::string_view::npos) return std::nullopt; // cut short
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.remove_prefix(end + 1);
        if (line == "end") return report;
        std::string value;
        // argc is taken into a scratch value and dropped; the argv lines themselves give the
        // count.
        if (takeField(line, "command-line: ", report.commandLine) || takeField(line, "stdin: ", report.stdinState) ||
            takeField(line, "stdin-kind: ", report.stdinKind) || takeField(line, "stdout-kind: ", report.stdoutKind) ||
            takeField(line, "stderr-kind: ", report.stderrKind) || takeField(line, "cwd: ", report.cwd) ||
            takeField(line, "module: ", report.module) || takeField(line, "argc: ", value))
            continue;
        if (takeField(line, "env: ", value)) report.env.push_back(value);
        else if (line.substr(0, 5) == "argv[") {
            const std::size_t colon = line.find("]: ");
            if (colon != std::string_view::npos) report.argv.push_back(unescape(line.substr(colon + 3)));
        }
    }
    // Text that runs out after a full line but before "end" is also no report.
    return std::nullopt;
}

std::optional<std::string> environmentValue(const AgentReport& report, std::string_view name)
{
    const auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    for (const std::string& entry : report.env) {
        // Searching from index 1 lets a name begin with "=": "=C:=C:\x" gives name "=C:" and value
        // "C:\x".
        const std::size_t equals = entry.find('=', 1);
        if (equals != std::string::npos && lower(entry.substr(0, equals)) == lower(name)) return entry.substr(equals + 1);
    }
    return std::nullopt;
}

} // namespace launcher::testing
