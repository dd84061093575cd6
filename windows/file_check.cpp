/*
 * Checks that a path names an entry that is no directory by reading its attributes in up to three
 * steps. GetFileAttributesExW comes first. FindFirstFileW follows when that call fails or reports
 * a reparse point. For symbolic links and mount points, an opened handle then describes the
 * target. Each failing call becomes an operation error that names the call and the path.
 */
#include "windows/file_check.hpp"

#include "core/path/windows_path.hpp"
#include "core/result.hpp"
#include "core/text/utf16.hpp"
#include "windows/handle.hpp"
#include "windows/last_error.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

namespace {

// The attributes of the entry, or of a link's target.
Result<DWORD> queryAttributes(const std::string& path)
{
    const std::u16string name = utf8ToUtf16(extendedLengthForm(path));
    const auto failed = [&](const char* call, std::uint32_t code) {
        return Error::operation(call, path, Error::systemCode(code));
    };

    WIN32_FILE_ATTRIBUTE_DATA data{};
    const auto [ok, code] = callWithLastError(
        [&] { return calls().GetFileAttributesExW(asWide(name), GetFileExInfoStandard, &data); });
    if (ok && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return data.dwFileAttributes;
    // Only an invalid name fails at once; any other failure falls through to FindFirstFile, which
    // may still describe the entry.
    if (!ok && code == ERROR_INVALID_NAME) return failed("GetFileAttributesEx", code);

    WIN32_FIND_DATAW found{};
    const auto [find, findCode] = callWithLastError([&] { return calls().FindFirstFileW(asWide(name), &found); });
    if (find == INVALID_HANDLE_VALUE) return failed("FindFirstFile", findCode);
    calls().FindClose(find); // only the entry it described is wanted
    // Only these two reparse tags are followed, and any other reparse point is judged by its own
    // attributes.
    const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (!isLink) return found.dwFileAttributes;

    const auto [target, openCode] = callWithLastError([&] {
        // Access 0 with backup semantics opens the link's target and also allows a directory to be
        // opened.
        return calls().CreateFileW(asWide(name), 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    });
    if (target == INVALID_HANDLE_VALUE) return failed("CreateFile", openCode);
    UniqueFile file(target);
    BY_HANDLE_FILE_INFORMATION info{};
    const auto [described, infoCode] =
        callWithLastError([&] { return calls().GetFileInformationByHandle(file.get(), &info); });
    if (!described) return failed("GetFileInformationByHandle", infoCode);
    return info.dwFileAttributes;
}

} // namespace

Error checkFile(const std::string& path)
{
    const Result<DWORD> attributes = queryAttributes(path);
    if (!attributes) return attributes.error();
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return Error::text("permission denied");
    return Error();
}

} // namespace launcher::win
