/*
 * Asks the system for the running executable's module path, growing the buffer in 1024-unit steps
 * until the answer fits, and converts the path to UTF-8.
 */
#include "windows/executable_path.hpp"

#include <vector>

#include "core/text/utf16.hpp"
#include "windows/last_error.hpp"
#include "windows/system_calls.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

Result<std::string> executablePath()
{
    constexpr DWORD step = 1024;
    for (DWORD room = step;; room += step) {
        std::vector<wchar_t> buffer(room, L'\0');
        const auto [length, code] =
            callWithLastError([&] { return calls().GetModuleFileNameW(nullptr, buffer.data(), room); });
        if (length == 0) return Error::systemCode(code);
        if (length >= room) continue; // it may have been cut short
        std::u16string_view units = asUnits(buffer.data(), length);
        // Anything from a zero unit inside the reported length onward is dropped.
        return utf16ToUtf8(units.substr(0, units.find(u'\0')));
    }
}

} // namespace launcher::win
