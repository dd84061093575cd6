// Trimming the address read from standard input: any bytes at all may come
// in, so the result is judged against a model built on the reference
// reader: split the input into characters from the front, drop the white
// space characters at both ends, keep the bytes in between.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/check.hpp"
#include "tests/fuzz/reference_utf8.hpp"
#include "core/text/trim.hpp"

namespace {

std::string_view modelTrim(std::string_view text)
{
    const auto chars = fuzz::characters(text);
    std::size_t first = 0, last = chars.size();
    const auto white = [](const fuzz::Character& c) { return c.wellFormed && fuzz::isWhiteSpace(c.codePoint); };
    while (first < last && white(chars[first])) ++first;
    while (last > first && white(chars[last - 1])) --last;
    if (first == last) return {};
    const std::size_t begin = chars[first].offset;
    const std::size_t end = chars[last - 1].offset + chars[last - 1].length;
    return text.substr(begin, end - begin);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view trimmed = launcher::trimSpace(input);
    const auto show = [&] { return fuzz::Shown{"trimmed", fuzz::shown(trimmed)}; };

    // A view into the input itself, never a copy: the option text is built
    // from exactly these bytes.
    FUZZ_CHECK(trimmed.empty() || (trimmed.data() >= input.data() &&
                                   trimmed.data() + trimmed.size() <= input.data() + input.size()),
               "the result is a run of the input's own bytes", show());

    const std::string_view model = modelTrim(input);
    FUZZ_CHECK(trimmed == model && (model.empty() || trimmed.data() == model.data()),
               "the result is the input without its leading and trailing white space characters", show(),
               {"expected", fuzz::shown(model)});

    if (!trimmed.empty()) {
        const auto chars = fuzz::characters(trimmed);
        for (const fuzz::Character* c : {&chars.front(), &chars.back()})
            FUZZ_CHECK(!c->wellFormed || !fuzz::isWhiteSpace(c->codePoint), "no white space left at either end",
                       show());
    }

    const std::string_view again = launcher::trimSpace(trimmed);
    FUZZ_CHECK(again.size() == trimmed.size() && (trimmed.empty() || again.data() == trimmed.data()),
               "trimming a trimmed text changes nothing", show(), {"again", fuzz::shown(again)});

    // The white-space test itself, on every character the input holds.
    for (const fuzz::Character& c : fuzz::characters(input))
        if (c.wellFormed)
            FUZZ_CHECK(launcher::isWhiteSpace(c.codePoint) == fuzz::isWhiteSpace(c.codePoint),
                       "isWhiteSpace agrees with the White_Space list", {"input", fuzz::shown(input)});
    return 0;
}
