#pragma once
// Small helpers the unit tests share: a code point as UTF-8 bytes, and a
// fixed-seed generator so that every run (host and Wine) sees the same
// generated cases.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/utf8.hpp"

namespace launcher::testing {

inline std::string utf8Of(char32_t codePoint)
{
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

// Deterministic on every platform: mt19937 is fully specified, and only its
// raw output is used (the standard distributions are not).
class Generator {
public:
    explicit Generator(std::uint32_t seed) : engine_(seed) {}

    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }

    // A text made of up to maxPieces pieces drawn from the list.
    std::string pieces(const std::vector<std::string_view>& from, std::size_t maxPieces)
    {
        std::string out;
        for (std::size_t n = below(maxPieces + 1); n > 0; --n) out += from[below(from.size())];
        return out;
    }

private:
    std::mt19937 engine_;
};

} // namespace launcher::testing
