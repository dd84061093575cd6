// The conversions at the border to the system. The same input is read two
// ways: as UTF-8 bytes going to the system, and as UTF-16 units (pairs of
// bytes, low byte first) coming from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/check.hpp"
#include "tests/fuzz/reference_utf8.hpp"
#include "core/text/utf16.hpp"

namespace {

using fuzz::shown;

constexpr std::string_view replacementUtf8 = "\xEF\xBF\xBD";

// The units with every surrogate that is not part of a high-then-low pair
// replaced by U+FFFD: what well-formed UTF-16 the system's text stands for.
std::u16string pairedOnly(std::u16string_view units)
{
    std::u16string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            out += u;
            out += units[++i];
        } else {
            out += high || low ? u'\uFFFD' : u;
        }
    }
    return out;
}

bool isWellFormedUtf16(std::u16string_view units) { return pairedOnly(units) == units; }

void fromTheSystem(std::u16string_view units)
{
    const std::string text = launcher::utf16ToUtf8(units);
    FUZZ_CHECK(fuzz::isWellFormed(text), "text from the system is well-formed UTF-8", {"units", shown(units)},
               {"text", shown(text)});

    // The form that writes into room of its own (for a message formed when
    // memory has run out) gives the same bytes, within 3 bytes a unit.
    std::string room(3 * units.size(), '\xCC');
    room.resize(launcher::utf16ToUtf8(units, room.data()));
    FUZZ_CHECK(room == text, "UTF-16 to UTF-8 into fixed room gives the same bytes", {"units", shown(units)},
               {"text", shown(text)}, {"in room", shown(room)});

    // Back again: exactly the units for UTF-16 without lone surrogates,
    // and U+FFFD in place of each lone one otherwise.
    const std::u16string back = launcher::utf8ToUtf16(text);
    FUZZ_CHECK(back == pairedOnly(units), "UTF-16 to UTF-8 and back gives the units, lone surrogates as U+FFFD",
               {"units", shown(units)}, {"back", shown(back)}, {"wellFormed", isWellFormedUtf16(units) ? "yes" : "no"});
}

void toTheSystem(std::string_view text)
{
    const std::u16string units = launcher::utf8ToUtf16(text);
    FUZZ_CHECK(isWellFormedUtf16(units), "text to the system is well-formed UTF-16", {"text", shown(text)},
               {"units", shown(units)});

    // Back again: the same bytes for valid UTF-8; otherwise each byte that
    // begins no well-formed sequence stands as one U+FFFD.
    std::string expected;
    for (const fuzz::Character& c : fuzz::characters(text))
        expected += c.wellFormed ? text.substr(c.offset, c.length) : replacementUtf8;
    const std::string back = launcher::utf16ToUtf8(units);
    FUZZ_CHECK(back == expected, "UTF-8 to UTF-16 and back gives the bytes, stray bytes as U+FFFD",
               {"text", shown(text)}, {"back", shown(back)}, {"expected", shown(expected)});

    // The refusal of an overlong command line counts units without
    // converting: the count must be the converted length.
    FUZZ_CHECK(launcher::utf16Length(text) == units.size(), "the counted UTF-16 length is the converted length",
               {"text", shown(text)}, {"counted", std::to_string(launcher::utf16Length(text))},
               {"converted", std::to_string(units.size())});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    toTheSystem(std::string_view(reinterpret_cast<const char*>(data), size));

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    fromTheSystem(units);
    return 0;
}
