// The quoted name in "exec: …" messages. Whatever bytes the agent's path
// holds, the message must show them on one line in printable characters,
// and a reader must be able to get the exact bytes back. The unquoting
// below is that reader; it accepts only the escapes the quoting may write,
// and only where it may write them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/check.hpp"
#include "tests/fuzz/reference_utf8.hpp"
#include "core/text/quoted_literal.hpp"
#include "core/text/unicode.hpp"

namespace {

using fuzz::shown;

std::optional<char32_t> lowerHex(std::string_view digits)
{
    char32_t value = 0;
    for (const char d : digits) {
        if (d >= '0' && d <= '9') value = value << 4 | char32_t(d - '0');
        else if (d >= 'a' && d <= 'f') value = value << 4 | char32_t(d - 'a' + 10);
        else return std::nullopt;
    }
    return value;
}

// What the escape letter after a backslash stands for, when it is one of
// the short ones.
std::optional<char> shortEscape(char letter)
{
    switch (letter) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '\\': return '\\';
    case '"': return '"';
    default: return std::nullopt;
    }
}

bool hasShortEscape(char32_t cp) { return cp == 7 || cp == 8 || (cp >= 9 && cp <= 13); }

// The bytes a quoted literal stands for, or a description of why it is not
// one the quoting could have written.
struct Unquoted {
    std::string bytes;
    std::string fault;
    std::vector<std::size_t> strayBytes = {}; // where a \x80 to \xff escape put its byte
};

Unquoted unquote(std::string_view quoted)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return {{}, "not in double quotes"};
    const std::string_view inside = quoted.substr(1, quoted.size() - 2);
    std::string out;
    std::vector<std::size_t> strayBytes;
    for (std::size_t pos = 0; pos < inside.size();) {
        const fuzz::Character c = fuzz::characterAt(inside, pos);
        if (!c.wellFormed) return {{}, "a byte that is not UTF-8 left unescaped"};
        if (c.codePoint == '"') return {{}, "a double quote left unescaped"};
        if (c.codePoint != '\\') {
            if (c.codePoint < 0x80 ? c.codePoint < 0x20 || c.codePoint == 0x7F : !launcher::isPrintable(c.codePoint))
                return {{}, "a character that is not printable left as it is"};
            out.append(inside, pos, c.length);
            pos += c.length;
            continue;
        }
        if (pos + 1 >= inside.size()) return {{}, "a backslash at the end"};
        const char letter = inside[pos + 1];
        if (const auto e = shortEscape(letter)) {
            out += *e;
            pos += 2;
            continue;
        }
        const std::size_t digits = letter == 'x' ? 2 : letter == 'u' ? 4 : letter == 'U' ? 8 : 0;
        if (digits == 0) return {{}, std::string("an unknown escape \\") + letter};
        if (pos + 2 + digits > inside.size()) return {{}, "an escape cut short"};
        const auto value = lowerHex(inside.substr(pos + 2, digits));
        if (!value) return {{}, "an escape without lower-case hex digits"};
        const char32_t v = *value;
        if (letter == 'x') {
            // A control character below U+0020 or a byte that begins no
            // well-formed sequence; never a character with a short form.
            if (hasShortEscape(v) || (v >= 0x20 && v < 0x80)) return {{}, "\\x for a character that has another form"};
            if (v >= 0x80) strayBytes.push_back(out.size());
            out += static_cast<char>(v);
        } else {
            const bool fits = letter == 'u' ? v >= 0x7F && v < 0x10000 : v >= 0x10000 && v <= 0x10FFFF;
            if (!fits || (v >= 0xD800 && v <= 0xDFFF)) return {{}, "\\u or \\U out of its range"};
            if (launcher::isPrintable(v)) return {{}, "a printable character escaped"};
            fuzz::appendEncoded(out, v);
        }
        pos += 2 + digits;
    }
    return {out, {}, strayBytes};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string quoted = launcher::quotedLiteral(text);

    FUZZ_CHECK(fuzz::isWellFormed(quoted), "a quoted literal is well-formed UTF-8", {"text", shown(text)},
               {"quoted", shown(quoted)});

    const Unquoted back = unquote(quoted);
    FUZZ_CHECK(back.fault.empty(), "a quoted literal holds only printable characters and the known escapes",
               {"fault", back.fault}, {"text", shown(text)}, {"quoted", shown(quoted)});
    FUZZ_CHECK(back.bytes == text, "unquoting gives the text back", {"text", shown(text)}, {"quoted", shown(quoted)},
               {"unquoted", shown(back.bytes)});

    // Bytes written as \x80 to \xff must be ones that begin no well-formed
    // character of the text: a valid character is kept or escaped whole.
    for (const std::size_t at : back.strayBytes)
        FUZZ_CHECK(!fuzz::characterAt(text, at).wellFormed, "only a stray byte is written as \\x80 to \\xff",
                   {"text", shown(text)}, {"quoted", shown(quoted)}, {"offset", std::to_string(at)});
    return 0;
}
