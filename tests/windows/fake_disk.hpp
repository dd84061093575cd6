#pragma once
// Stand-ins for the file-status calls and PATHEXT: a made-up disk of named
// entries, each answering GetFileAttributesExW, FindFirstFileW and, for a
// link, CreateFileW and GetFileInformationByHandle as the test sets it. A
// name that is not on the disk is missing (code 2 from both queries).

#include <map>
#include <optional>
#include <string>

#include "tests/windows/outcome.hpp"
#include "windows/windows_api.hpp"

namespace launcher::win::testing {

struct DiskEntry {
    Outcome attributes = fails(ERROR_FILE_NOT_FOUND); // GetFileAttributesExW
    Outcome found = fails(ERROR_FILE_NOT_FOUND);      // FindFirstFileW
    DWORD tag = 0;                                    // the find data's reparse tag
    Outcome opened = succeeds(0);                     // CreateFileW on the entry
    Outcome target = succeeds(FILE_ATTRIBUTE_ARCHIVE); // GetFileInformationByHandle
};

DiskEntry plainFile();
DiskEntry directory();
// A symbolic link or mount point as both queries describe it, whose target
// has the given attributes.
DiskEntry link(DWORD tag, DWORD linkAttributes, DWORD targetAttributes);

struct FakeDisk {
    std::map<std::u16string, DiskEntry> entries; // by the name the system is handed
    std::optional<std::u16string> pathext;       // nullopt: the variable is missing
};

FakeDisk& disk();

// Puts the disk's stand-ins into the table (and the logging CloseHandle),
// on an empty disk. Each call logs one line with the name it was handed.
void useFakeDisk();

// The handles the disk hands out.
HANDLE findHandle();
HANDLE targetHandle();

} // namespace launcher::win::testing
