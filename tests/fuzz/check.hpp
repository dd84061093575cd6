#pragma once
// How a fuzz target reports a broken property: it names the property and
// shows the texts involved, then aborts, which libFuzzer counts as a
// finding and saves the input for.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

// Bytes shown so that any input stays readable on one line: printable
// ASCII as itself ("\" and the double quote after a backslash), everything
// else as \xHH.
inline std::string shown(std::string_view bytes)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\\' || b == '"') out += {'\\', ch};
        else if (b >= 0x20 && b < 0x7F) out += ch;
        else out += {'\\', 'x', hex[b >> 4], hex[b & 15]};
    }
    return out + "\"";
}

inline std::string shown(std::u16string_view units)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "u\"";
    for (const char16_t u : units) {
        if (u == '\\' || u == '"') out += {'\\', static_cast<char>(u)};
        else if (u >= 0x20 && u < 0x7F) out += static_cast<char>(u);
        else out += {'\\', 'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
    }
    return out + "\"";
}

using Shown = std::pair<const char*, std::string>;

[[noreturn]] inline void broken(const char* property, std::initializer_list<Shown> values)
{
    std::fprintf(stderr, "\nproperty broken: %s\n", property);
    for (const Shown& v : values) std::fprintf(stderr, "  %s = %s\n", v.first, v.second.c_str());
    std::abort();
}

} // namespace fuzz

// FUZZ_CHECK(condition, "what must hold", {{"name", fuzz::shown(text)}, …})
#define FUZZ_CHECK(condition, property, ...)                                                                 \
    do {                                                                                                      \
        if (!(condition)) ::fuzz::broken(property, {__VA_ARGS__});                                            \
    } while (0)
