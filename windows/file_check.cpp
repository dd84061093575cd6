#include "windows/file_check.hpp"

#include "core/path/windows_path.hpp"
#include "core/text/utf16.hpp"
#include "windows/handle.hpp"
#include "windows/last_error.hpp"

namespace launcher::win {

namespace {

constexpr DWORD symbolicLinkTag = 0xA000000C; // IO_REPARSE_TAG_SYMLINK
constexpr DWORD mountPointTag = 0xA0000003;   // IO_REPARSE_TAG_MOUNT_POINT

const wchar_t* wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The attributes of the entry, or of a link's target.
Result<DWORD> queryAttributes(const std::string& path)
{
    const std::u16string name = utf8ToUtf16(extendedLengthForm(path));
    const auto failed = [&](const char* call, std::uint32_t code) {
        return Result<DWORD>{0, Error::operation(call, path, Error::systemCode(code))};
    };

    WIN32_FILE_ATTRIBUTE_DATA data{};
    const auto [ok, code] = callWithLastError(
        [&] { return calls().GetFileAttributesExW(wide(name), GetFileExInfoStandard, &data); });
    if (ok && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return {data.dwFileAttributes, Error()};
    if (!ok && code == ERROR_INVALID_NAME) return failed("GetFileAttributesEx", code);

    WIN32_FIND_DATAW found{};
    {
        const auto [find, findCode] = callWithLastError([&] { return calls().FindFirstFileW(wide(name), &found); });
        if (find == INVALID_HANDLE_VALUE) return failed("FindFirstFile", findCode);
        UniqueFind closeAtOnce(find);
    }
    const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                        (found.dwReserved0 == symbolicLinkTag || found.dwReserved0 == mountPointTag);
    if (!isLink) return {found.dwFileAttributes, Error()};

    const auto [target, openCode] = callWithLastError([&] {
        return calls().CreateFileW(wide(name), 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    });
    if (target == INVALID_HANDLE_VALUE) return failed("CreateFile", openCode);
    UniqueFile file(target);
    BY_HANDLE_FILE_INFORMATION info{};
    const auto [described, infoCode] =
        callWithLastError([&] { return calls().GetFileInformationByHandle(file.get(), &info); });
    if (!described) return failed("GetFileInformationByHandle", infoCode);
    return {info.dwFileAttributes, Error()};
}

} // namespace

Error checkFile(const std::string& path)
{
    const auto [attributes, err] = queryAttributes(path);
    if (err) return err;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Error::text("permission denied");
    return Error();
}

} // namespace launcher::win
