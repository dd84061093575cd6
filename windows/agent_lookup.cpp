/*
 * Finds the file to start for a program path. It reads PATHEXT from the environment, turns it into
 * an extension list, and hands the path, the list and checkFile to the shared file search. Any
 * failure is wrapped as a lookup error naming the path.
 */
#include "windows/agent_lookup.hpp"

#include <vector>

#include "core/agent/extensions.hpp"
#include "core/agent/file_search.hpp"
#include "core/text/utf16.hpp"
#include "windows/file_check.hpp"
#include "windows/system_calls.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

std::optional<std::string> environmentVariable(const char16_t* name)
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(0);
        const DWORD n = calls().GetEnvironmentVariableW(asWide(name), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            // missing, or present and empty: both leave the default list
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        // The value fitted when n is below the room, because n then excludes the zero. For
        // example, a 300-unit value first returns 301, the buffer becomes 301 units, and the
        // second call returns 300.
        if (n < buffer.size()) return utf16ToUtf8(asUnits(buffer.data(), n));
        buffer.resize(n); // n counts the closing zero when the room was short
    }
}

Result<std::string> lookUpProgram(const std::string& path)
{
    const std::vector<std::string> extensions = extensionList(environmentVariable(u"PATHEXT"));
    Result<std::string> found = fileSearch(path, extensions, checkFile);
    if (!found) return Error::lookup(path, found.error());
    return found;
}

} // namespace launcher::win
