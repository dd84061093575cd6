#pragma once
// The text of an operating-system error code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace launcher {

// The platform's own codes, 0x20000000 to 0x20000082, for failures that have
// no system error code; each has a fixed text and the system is not asked.
inline constexpr std::uint32_t platformCodeFirst = 0x20000000;
inline constexpr std::uint32_t platformCodeLast = 0x20000082;

inline constexpr std::uint32_t englishUnitedStates = 0x409;
inline constexpr std::size_t messageBufferUnits = 300;

// The system's message table: fills `buffer` (of `size` units) with the
// text of `code` in `language` (0: the system's choice) and gives back its
// length in units, or 0 when there is none or it does not fit.
using FormatMessageFunction =
    std::function<std::uint32_t(std::uint32_t code, std::uint32_t language, char16_t* buffer, std::uint32_t size)>;

// A system message held in place: a text of at most 300 units is at most
// 900 bytes of UTF-8, so it can be formed when memory has run out.
class SystemMessageText {
public:
    static constexpr std::size_t capacity = 3 * messageBufferUnits;
    std::string_view view() const { return {bytes_.data(), size_}; }

private:
    friend SystemMessageText systemMessageText(std::uint32_t, const FormatMessageFunction&);
    std::array<char, capacity> bytes_{};
    std::size_t size_ = 0;
};

// English (United States) where the system has it, else its own language,
// else "winapi error #" and the code as a signed number; only carriage
// returns and line feeds at the end are removed, inserts such as %1 stay.
// The platform's own codes give "invalid argument" for 0x20000027 and
// "platform error <entry>" for the others, which no step produces.
SystemMessageText systemMessageText(std::uint32_t code, const FormatMessageFunction& formatMessage);
std::string systemMessage(std::uint32_t code, const FormatMessageFunction& formatMessage);

} // namespace launcher
