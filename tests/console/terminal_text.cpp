#include "tests/console/terminal_text.hpp"

namespace launcher::console {

std::string terminalText(std::string_view written)
{
    constexpr char esc = '\x1b', bel = '\x07';
    std::string out;
    std::size_t i = 0;
    while (i < written.size()) {
        const char c = written[i];
        if (c == '\r') {
            ++i;
        } else if (c != esc) {
            out += c;
            ++i;
        } else if (i + 1 < written.size() && written[i + 1] == '[') {
            // CSI: parameter and intermediate bytes, then one final byte.
            i += 2;
            while (i < written.size() && !(written[i] >= 0x40 && written[i] <= 0x7E)) ++i;
            ++i;
        } else if (i + 1 < written.size() && written[i + 1] == ']') {
            // OSC: up to BEL or ESC backslash.
            i += 2;
            const auto endsHere = [&] {
                return written[i] == bel || (written[i] == esc && i + 1 < written.size() && written[i + 1] == '\\');
            };
            while (i < written.size() && !endsHere()) ++i;
            i += i < written.size() && written[i] == esc ? 2 : 1;
        } else {
            i += 2; // ESC and one character
        }
    }
    return out;
}

} // namespace launcher::console
