#pragma once
// Reading typed text from a console: the console gives UTF-16 units, the
// launcher wants UTF-8 bytes, and the first Ctrl+Z (0x1A) ends the input.
//
// The decoding is kept apart from the console call so that what happens
// across calls (half a surrogate pair held for the next one, text that is
// handed out in several reads) can be shown with units fed in by a test.

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher {

class ConsoleInput {
public:
    static constexpr std::size_t unitBufferSize = 10000;

    // One console call: fill `units` with at most `count` units and give
    // back how many came, or the call's error.
    using ReadConsole = std::function<Result<std::size_t>(char16_t* units, std::size_t count)>;

    // One read offered `room` bytes: the count delivered (0 ends the input)
    // or the console call's error.
    Result<std::size_t> read(char* room, std::size_t size, const ReadConsole& readConsole);

private:
    // Converts the units held and just delivered into the pending bytes;
    // a surrogate that ends a delivery is held back for the next call.
    void convert(std::size_t delivered);

    std::array<char16_t, unitBufferSize> units_{};
    bool holding_ = false; // units_[0] is half a pair from the last call
    std::string pending_;
    std::size_t position_ = 0;
    bool ended_ = false; // a console call delivered no units
};

} // namespace launcher
