/*
 * Answers character questions by binary search in sorted range tables: a code point belongs to the
 * last range or run whose first value is not above it. lowerCase takes a byte-wise path for
 * all-ASCII text. For any other text it decodes, maps and re-encodes each character.
 */
#include "core/text/unicode.hpp"

#include <algorithm>
#include <cstdint>

#include "core/text/utf8.hpp"

namespace launcher {

namespace {

struct CodePointRange {
    char32_t first, last;
};
struct CaseRun {
    char32_t first, last;
    std::int32_t stride, delta; // code points first, first+stride, … last move by delta
};

#include "core/text/unicode_tables.inc"

} // namespace

bool isPrintable(char32_t cp)
{
    const auto* end = std::end(printableRanges);
    const auto* r = std::upper_bound(std::begin(printableRanges), end, cp,
                                     [](char32_t c, const CodePointRange& range) { return c < range.first; });
    // If no range starts at or below the code point, or the code point lies past the end of that
    // range, it is not printable.
    return r != std::begin(printableRanges) && cp <= (r - 1)->last;
}

char32_t simpleLowerCase(char32_t cp)
{
    const auto* r = std::upper_bound(std::begin(lowerCaseRuns), std::end(lowerCaseRuns), cp,
                                     [](char32_t c, const CaseRun& run) { return c < run.first; });
    if (r == std::begin(lowerCaseRuns)) return cp;
    --r;
    // Only members of the run move, meaning first plus a multiple of stride. With first 0x100 and
    // stride 2, 0x102 is mapped but 0x101 is not.
    if (cp > r->last || (cp - r->first) % r->stride != 0) return cp;
    return static_cast<char32_t>(static_cast<std::int32_t>(cp) + r->delta);
}

std::string lowerCase(std::string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = decodeUtf8(text, pos);
        if (c.valid) appendUtf8(out, simpleLowerCase(c.codePoint));
        else out.push_back(text[pos]);
        pos += c.length;
    }
    return out;
}

} // namespace launcher
