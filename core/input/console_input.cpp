/*
 * Turns UTF-16 units from repeated console calls into UTF-8 bytes handed out over several reads,
 * ending at the first Ctrl+Z. read asks the console only once the pending bytes are used up;
 * convert decodes each delivery, keeping a surrogate that ends it in units_[0] so the next call
 * writes after it. Once a call delivers nothing, ended_ stops any further call.
 */
#include "core/input/console_input.hpp"

#include <algorithm>
#include <cstring>

#include "core/text/utf16.hpp"
#include "core/text/utf8.hpp"

namespace launcher {

namespace {
constexpr char ctrlZ = 0x1A;
}

void ConsoleInput::convert(std::size_t delivered)
{
    // The held unit sits at units_[0], ahead of the units just delivered.
    const std::size_t total = (holding_ ? 1 : 0) + delivered;
    holding_ = false;
    pending_.clear();
    position_ = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const char16_t u = units_[i];
        if (!isSurrogate(u)) {
            appendUtf8(pending_, u);
        } else if (isHighSurrogate(u) && i + 1 < total && isLowSurrogate(units_[i + 1])) {
            // A high and a low surrogate make one code point: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            appendUtf8(pending_, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units_[i + 1] - 0xDC00));
            ++i;
        } else if (i + 1 == total && delivered > 0) {
            units_[0] = u;
            holding_ = true;
        } else {
            appendUtf8(pending_, replacementCharacter);
        }
    }
}

Result<std::size_t> ConsoleInput::read(char* room, std::size_t size, const ReadConsole& readConsole)
{
    while (position_ >= pending_.size()) {
        if (ended_) return std::size_t{0};
        const std::size_t held = holding_ ? 1 : 0;
        // Asking for no more units than bytes offered keeps the pending text small; bytes that do
        // not fit stay pending for the next read.
        const std::size_t count = std::min(unitBufferSize - held, size);
        const Result<std::size_t> delivered = readConsole(units_.data() + held, count);
        if (!delivered) return delivered.error();
        convert(*delivered);
        if (*delivered == 0) {
            // The console has nothing more; a half pair held from before
            // still goes out, as U+FFFD, but the console is not asked again.
            ended_ = true;
            break;
        }
        if (!pending_.empty()) break;
        // just half a pair came: ask again
    }

    const char* from = pending_.data() + position_;
    const std::size_t available = std::min(pending_.size() - position_, size);
    const void* z = std::memchr(from, ctrlZ, available);
    // Bytes are handed out only up to a Ctrl+Z, so it stands first in a later read, which then
    // gives 0.
    const std::size_t count = z ? static_cast<const char*>(z) - from : available;
    if (count == 0 && z) {
        ++position_; // the Ctrl+Z itself: the input ends here
        return std::size_t{0};
    }
    std::memcpy(room, from, count);
    position_ += count;
    return count;
}

} // namespace launcher
