/*
 * Wraps the system's UTF-8/UTF-16 conversions and its message lookup. Each conversion calls the
 * system twice: first with no buffer to learn the size, then to fill a string of exactly that
 * size.
 */
#include "tests/support/windows_text.hpp"

namespace launcher::testing {

std::string utf8(std::wstring_view units)
{
    // Empty input returns at once, with no call to the system.
    if (units.empty()) return {};
    const int length = static_cast<int>(units.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, units.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(std::string_view text)
{
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
    return out;
}

std::optional<std::string> systemText(DWORD code)
{
    wchar_t buffer[300] = {};
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD n = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer, 300, nullptr);
    // Language zero lets the system pick its own language when US English has no text.
    if (n == 0) n = ::FormatMessageW(flags, nullptr, code, 0, buffer, 300, nullptr);
    if (n == 0) return std::nullopt;
    while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n')) --n;
    return utf8(std::wstring_view(buffer, n));
}

} // namespace launcher::testing
