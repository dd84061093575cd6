#include "tests/windows/fake_disk.hpp"

#include <algorithm>

#include "tests/windows/stand_in.hpp"

namespace launcher::win::testing {

namespace {

// Reads the units up to the zero unit.
std::u16string units(LPCWSTR name) { return std::u16string(reinterpret_cast<const char16_t*>(name)); }

const DiskEntry& entryFor(LPCWSTR name)
{
    // A name not on the disk gets a default entry, which fails both queries with
    // ERROR_FILE_NOT_FOUND.
    static const DiskEntry missing;
    const auto found = disk().entries.find(units(name));
    return found == disk().entries.end() ? missing : found->second;
}

BOOL WINAPI getFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID data)
{
    // The line ends with a space and the numeric info level; the lookup test cuts both off to get
    // the name.
    logCall("GetFileAttributesExW " + utf8(name) + " " + std::to_string(level));
    const DiskEntry& entry = entryFor(name);
    if (!entry.attributes.ok) return answer(entry.attributes);
    auto* standard = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(data);
    *standard = WIN32_FILE_ATTRIBUTE_DATA{};
    standard->dwFileAttributes = entry.attributes.value;
    return TRUE;
}

HANDLE WINAPI findFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data)
{
    logCall("FindFirstFileW " + utf8(name));
    const DiskEntry& entry = entryFor(name);
    if (!entry.found.ok) {
        answer(entry.found);
        return INVALID_HANDLE_VALUE;
    }
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = entry.found.value;
    // The find data's reserved field carries the reparse tag for entries that have the
    // reparse-point attribute.
    data->dwReserved0 = entry.tag;
    // Every successful find returns the same handle; FindClose only logs it.
    return findHandle();
}

BOOL WINAPI findClose(HANDLE handle)
{
    logCall("FindClose " + handleName(handle));
    return TRUE;
}

// What GetFileInformationByHandle tells of the target opened last.
Outcome openTarget;

HANDLE WINAPI createFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile)
{
    logCall("CreateFileW " + utf8(name) + " " + hex(access) + " " + hex(share) + " " +
            (security ? "security" : "NULL") + " " + std::to_string(disposition) + " " + hex(flags) + " " +
            handleName(templateFile));
    const DiskEntry& entry = entryFor(name);
    if (!entry.opened.ok) {
        answer(entry.opened);
        return INVALID_HANDLE_VALUE;
    }
    openTarget = entry.target;
    return targetHandle();
}

BOOL WINAPI getFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info)
{
    logCall("GetFileInformationByHandle " + handleName(handle));
    if (!openTarget.ok) return answer(openTarget);
    *info = BY_HANDLE_FILE_INFORMATION{};
    info->dwFileAttributes = openTarget.value;
    return TRUE;
}

DWORD WINAPI getEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    logCall("GetEnvironmentVariableW " + utf8(name) + " " + std::to_string(size));
    // Any other name, or a missing PATHEXT, fails with ERROR_ENVVAR_NOT_FOUND. An empty value
    // instead returns 0 with the last-error value untouched.
    if (units(name) != u"PATHEXT" || !disk().pathext) {
        ::SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::u16string& value = *disk().pathext;
    // The buffer is too small, so the call writes nothing and returns the size needed with the
    // zero: a 256-unit value asked with 256 gets 257.
    if (value.size() + 1 > size) return static_cast<DWORD>(value.size() + 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = 0;
    // The value fits, so the call returns its length without the zero.
    return static_cast<DWORD>(value.size());
}

} // namespace

DiskEntry plainFile()
{
    DiskEntry e;
    e.attributes = e.found = succeeds(FILE_ATTRIBUTE_ARCHIVE);
    return e;
}

DiskEntry directory()
{
    DiskEntry e;
    e.attributes = e.found = succeeds(FILE_ATTRIBUTE_DIRECTORY);
    return e;
}

DiskEntry link(DWORD tag, DWORD linkAttributes, DWORD targetAttributes)
{
    DiskEntry e;
    // Both queries see the reparse-point bit; the target's attributes come back only through an
    // opened handle.
    e.attributes = e.found = succeeds(FILE_ATTRIBUTE_REPARSE_POINT | linkAttributes);
    e.tag = tag;
    e.target = succeeds(targetAttributes);
    return e;
}

FakeDisk& disk()
{
    static FakeDisk d;
    return d;
}

HANDLE findHandle() { return fakeHandle(40); }
HANDLE targetHandle() { return fakeHandle(41); }

void useFakeDisk()
{
    disk() = FakeDisk();
    openTarget = Outcome();
    nameHandle(findHandle(), "find");
    nameHandle(targetHandle(), "target");
    calls().GetFileAttributesExW = getFileAttributesExW;
    calls().FindFirstFileW = findFirstFileW;
    calls().FindClose = findClose;
    calls().CreateFileW = createFileW;
    calls().GetFileInformationByHandle = getFileInformationByHandle;
    calls().CloseHandle = standInCloseHandle;
    calls().GetEnvironmentVariableW = getEnvironmentVariableW;
}

} // namespace launcher::win::testing
