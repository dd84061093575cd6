#pragma once
// Reading a stream to its end into one growing buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher {

using Bytes = std::vector<char>;

// One read into `room` of `size` bytes: the count delivered (0 ends the
// input) or an error, which ends the reading with it.
using ReadFunction = std::function<Result<std::size_t>(char* room, std::size_t size)>;

// Input that does not fit in memory (or in a signed 32-bit count) is the
// error of notEnoughMemoryCode, naming the stream: "read /dev/stdin: …".
// The first read is offered exactly 512 bytes; before each read the buffer
// grows when fewer than 512 bytes are free, by half its size, so reading
// stays linear in the input and the buffer never holds more than about
// half again what it needs.
Result<Bytes> readAll(std::string_view streamName, const ReadFunction& read,
                      std::size_t limit = INT32_MAX);

} // namespace launcher
