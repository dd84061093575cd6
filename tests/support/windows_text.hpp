#pragma once
// Texts as the system itself makes them, for the tests that run on
// Windows: the expected side of a comparison must not come from the code
// under test.

#include <optional>
#include <string>
#include <string_view>

#include "windows/windows_api.hpp"

namespace launcher::testing {

// UTF-16 to UTF-8 and back by the system's own conversion.
std::string utf8(std::wstring_view units);
std::wstring wide(std::string_view text);

// The system's text for a code, as FormatMessageW gives it in a room of 300
// units: in English (United States) where the system has it, else in its
// own language, with the line end at its close removed; nullopt when the
// system has none. Windows and Wine word their texts differently, so no
// test writes one out.
std::optional<std::string> systemText(DWORD code);

} // namespace launcher::testing
