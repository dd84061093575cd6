/*
 * Reads a stream to its end through a caller-given read into one vector, growing it so each read
 * is offered at least 512 free bytes, then trims it to the bytes read. Running out of memory, or
 * coming within 512 bytes of the limit, ends the reading with the not-enough-memory error.
 */
#include "core/input/read_all.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace launcher {

namespace {

constexpr std::size_t minimumRoom = 512;

// vector::reserve allocates what is asked; a string would round up to
// twice its old capacity.
bool grow(Bytes& buffer, std::size_t used, std::size_t limit)
{
    const std::size_t capacity = buffer.size();
    if (capacity - used >= minimumRoom) return true;
    // Near the limit the reading stops rather than offering a room smaller than 512 bytes.
    if (limit - used < minimumRoom) return false;
    // An empty buffer gets 512 bytes; 512 used of 512 gives max(1024, 768) = 1024.
    const std::size_t wanted = std::max(used + minimumRoom, capacity + capacity / 2);
    const std::size_t size = std::min(wanted, limit);
    try {
        buffer.reserve(size);
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        // A failed allocation and a size too large for the vector both count as lack of memory.
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

} // namespace

Result<Bytes> readAll(std::string_view streamName, const ReadFunction& read, std::size_t limit)
{
    Bytes buffer;
    std::size_t used = 0;
    for (;;) {
        if (!grow(buffer, used, limit))
            return Error::operation("read", streamName, Error::systemCode(notEnoughMemoryCode));
        const Result<std::size_t> count = read(buffer.data() + used, buffer.size() - used);
        if (!count) return count.error();
        if (*count == 0) break;
        used += *count;
    }
    buffer.resize(used);
    return buffer;
}

} // namespace launcher
