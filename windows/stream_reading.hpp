#pragma once

#include "core/error.hpp"
#include "core/result.hpp"
#include "core/input/read_all.hpp"
#include "windows/standard_streams.hpp"

namespace launcher::win {

// Reads a stream to its end: bytes from a file or pipe as they are (a pipe
// whose writer has closed counts as the end), text from a console turned
// into UTF-8 up to the first Ctrl+Z. An absent stream fails at once with
// "invalid argument"; a failed read is "read <stream>: " and the system
// message.
Result<Bytes> readToEnd(const Stream& stream);

} // namespace launcher::win
