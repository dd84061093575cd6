#pragma once
// The end of every failed run: one time-stamped line on standard error,
// then exit status 1.

#include <string_view>

#include "core/error.hpp"
#include "windows/standard_streams.hpp"

namespace launcher::win {

// Forms the message, reads the clock, then writes the whole line with one
// write request under the logger's lock and ends the process with status 1.
// A failed write changes nothing, and so does running out of memory: the
// line then carries the system's message for that.
[[noreturn]] void fatal(const Error& err);

// One write of the bytes to a stream: nothing for an absent stream, one
// WriteFile of the bytes as they are for a file, UTF-16 for a console. It
// allocates nothing.
void writeToStream(const Stream& stream, std::string_view bytes);

} // namespace launcher::win
