/*
 * Chooses the file to start for a path by passing the path and then each extended name through a
 * caller-given check.
 */
#include "core/agent/file_search.hpp"

#include "core/path/windows_path.hpp"

namespace launcher {

Result<std::string> fileSearch(const std::string& path, const std::vector<std::string>& extensions,
                               const FileCheck& check)
{
    if (extensions.empty()) {
        if (Error err = check(path)) return err;
        return path;
    }
    // A path with no extension is never tried bare once extensions exist; a failed check here only
    // moves on to the appended names.
    if (hasExtension(path) && !check(path)) return path;
    for (const std::string& extension : extensions) {
        std::string candidate = path + extension;
        if (!check(candidate)) return candidate;
    }
    return Error::text("file does not exist");
}

} // namespace launcher
