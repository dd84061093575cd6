// Reading typed text from a console: the console's answers split anywhere
// (a surrogate pair across two answers, half a pair at the very end),
// empty answers, Ctrl+Z anywhere, and reads offered any room. Whatever the
// splits, the bytes delivered must be those of the units the console gave,
// decoded whole, up to the first Ctrl+Z; and the console is never asked
// again once it gave nothing.
//
// Input, one step a byte:
//   bit 7        the console's current answer ends after this step
//   bit 6        a unit of its own from the next two bytes (low byte first)
//   bits 0 to 3  otherwise: one of the units in `alphabet`
//   bit 5        the next byte sets the room of the following reads (1 to 766)
//   bit 4        an empty answer follows: the console has nothing more

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/input/console_input.hpp"
#include "tests/fuzz/check.hpp"

namespace {

using fuzz::shown;

constexpr char16_t alphabet[16] = {u'a',    0x1A,   0xD83D, 0xDE00, 0xD800, 0xDFFF, 0x00E9, 0x20AC,
                                   u'\r',  u'\n', 0x0000, 0xFFFF, 0xFFFD, 0xDBFF, 0xDC00, u'z'};

// UTF-16 to UTF-8 by the rules for texts from the system, written apart
// from the core: a high surrogate followed by a low one is one code point;
// any other surrogate is U+FFFD.
std::string reference(const std::u16string& units)
{
    std::string out;
    const auto put = [&](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            put(0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00));
        else if (u >= 0xD800 && u <= 0xDFFF)
            put(0xFFFD);
        else
            put(u);
    }
    return out;
}

struct Script {
    std::vector<std::u16string> answers; // an empty one ends the console
    std::vector<std::size_t> rooms;      // taken in turn by the reads
};

Script parse(const std::uint8_t* data, std::size_t size)
{
    Script s;
    s.answers.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t op = data[i];
        if (op & 0x40) {
            const std::uint8_t low = i + 1 < size ? data[i + 1] : 0, high = i + 2 < size ? data[i + 2] : 0;
            s.answers.back() += static_cast<char16_t>(low | high << 8);
            i += 2;
        } else {
            s.answers.back() += alphabet[op & 0x0F];
        }
        if ((op & 0x20) && i + 1 < size) s.rooms.push_back(1 + 3 * std::size_t{data[++i]});
        if (op & 0x10) s.answers.emplace_back(); // the empty answer
        if (op & 0x80 || op & 0x10) s.answers.emplace_back();
    }
    if (s.rooms.empty()) s.rooms.push_back(512);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Script script = parse(data, size);

    // The units the console gives before it has nothing more; an answer
    // larger than what a call asks for is given over several calls, as a
    // console gives a long line.
    std::u16string given;
    for (const std::u16string& answer : script.answers) {
        if (answer.empty()) break;
        given += answer;
    }
    std::string expected = reference(given);
    expected = expected.substr(0, expected.find('\x1A'));

    std::size_t nextAnswer = 0, taken = 0, calls = 0;
    bool ended = false;
    const launcher::ConsoleInput::ReadConsole console = [&](char16_t* units,
                                                            std::size_t count) -> launcher::Result<std::size_t> {
        FUZZ_CHECK(!ended, "the console is not asked again once it gave nothing", {"units given", shown(given)});
        FUZZ_CHECK(count > 0 && count <= launcher::ConsoleInput::unitBufferSize, "a call asks for 1 to 10000 units",
                   {"count", std::to_string(count)});
        ++calls;
        while (nextAnswer < script.answers.size() && !script.answers[nextAnswer].empty() &&
               taken == script.answers[nextAnswer].size()) {
            ++nextAnswer;
            taken = 0;
        }
        if (nextAnswer >= script.answers.size() || script.answers[nextAnswer].empty()) {
            ended = true;
            return std::size_t{0};
        }
        const std::u16string& answer = script.answers[nextAnswer];
        const std::size_t n = std::min(count, answer.size() - taken);
        std::copy_n(answer.begin() + static_cast<std::ptrdiff_t>(taken), n, units);
        taken += n;
        return n;
    };

    launcher::ConsoleInput input;
    std::string delivered;
    for (std::size_t read = 0;; ++read) {
        const std::size_t room = script.rooms[read % script.rooms.size()];
        std::string buffer(room, '\xCC');
        const launcher::Result<std::size_t> count = input.read(buffer.data(), room, console);
        FUZZ_CHECK(count, "a console that never fails gives no error", {"units given", shown(given)});
        FUZZ_CHECK(*count <= room, "a read delivers no more than its room", {"room", std::to_string(room)},
                   {"count", std::to_string(*count)});
        if (*count == 0) break;
        delivered.append(buffer, 0, *count);
        // every read but the last delivers something, so this also ends the loop
        FUZZ_CHECK(delivered.size() <= expected.size(), "no more bytes than the units give",
                   {"units given", shown(given)}, {"delivered", shown(delivered)});
    }
    FUZZ_CHECK(delivered == expected, "the bytes are the units given, decoded whole, up to the first Ctrl+Z",
               {"units given", shown(given)}, {"delivered", shown(delivered)}, {"expected", shown(expected)},
               {"console calls", std::to_string(calls)});
    return 0;
}
