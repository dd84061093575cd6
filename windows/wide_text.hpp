#pragma once
// The boundary between the core's UTF-16 text (char16_t) and the system's
// (wchar_t): on Windows both are 16-bit UTF-16 units, so a text crosses it
// as it is, without conversion.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds one UTF-16 unit on Windows");

inline const wchar_t* asWide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }
inline wchar_t* asWide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }
inline const wchar_t* asWide(const std::u16string& units) { return asWide(units.c_str()); }

inline std::u16string_view asUnits(const wchar_t* units, std::size_t length)
{
    return {reinterpret_cast<const char16_t*>(units), length};
}
// Up to the first zero unit.
inline std::u16string_view asUnits(const wchar_t* units)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(units));
}

} // namespace launcher::win
