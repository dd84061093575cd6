#pragma once
// What a stand-in answers for one call: success with a value, or failure
// with a code; a code of 0 leaves the last-error value untouched, as a
// call that fails without saying why.

#include "windows/windows_api.hpp"

namespace launcher::win::testing {

struct Outcome {
    bool ok = false;
    DWORD value = 0; // the result on success, the code on failure
};
inline Outcome succeeds(DWORD value) { return {true, value}; }
inline Outcome fails(DWORD code) { return {false, code}; }

// Sets the code of a failure and gives the call's BOOL result.
inline BOOL answer(const Outcome& outcome)
{
    if (!outcome.ok && outcome.value != 0) ::SetLastError(outcome.value);
    return outcome.ok;
}

} // namespace launcher::win::testing
