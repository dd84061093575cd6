#pragma once
// The text of an operating-system error code.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

// The platform's own codes, 0x20000000 to 0x20000082, for failures that have
// no system error code; each has a fixed text and the system is not asked.
inline constexpr std::uint32_t platformCodeFirst = 0x20000000;
inline constexpr std::uint32_t platformCodeLast = 0x20000082;
std::optional<std::string_view> platformErrorText(std::uint32_t code);

inline constexpr std::uint32_t englishUnitedStates = 0x409;
inline constexpr std::size_t messageBufferUnits = 300;

// The system's message table: fills `buffer` (of `size` units) with the
// text of `code` in `language` (0: the system's choice) and gives back its
// length in units, or 0 when there is none or it does not fit.
using FormatMessageFunction =
    std::function<std::uint32_t(std::uint32_t code, std::uint32_t language, char16_t* buffer, std::uint32_t size)>;

// English (United States) where the system has it, else its own language,
// else "winapi error #" and the code as a signed number; only carriage
// returns and line feeds at the end are removed, inserts such as %1 stay.
std::string systemMessage(std::uint32_t code, const FormatMessageFunction& formatMessage);

} // namespace launcher
