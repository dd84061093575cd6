#include "system_text.hpp"

#include <gtest/gtest.h>

#include "stand_in.hpp"

namespace launcher::win::testing {

std::string systemText(std::uint32_t code)
{
    // The real call, whatever the table holds at the moment.
    wchar_t buffer[2048] = {};
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
                                    static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0)
        length = ::FormatMessageW(flags, nullptr, code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0) {
        ADD_FAILURE() << "the system has no text for code " << code;
        return std::string();
    }
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n')) --length;
    return utf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
}

} // namespace launcher::win::testing
