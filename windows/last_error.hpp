#pragma once
// Reporting a system call's failure: the thread's last-error value is set to
// 0 just before the call and read right after it, before anything else can
// change it; a failure that leaves it at 0 is reported as invalid argument.

#include <cstdint>
#include <utility>

#include "core/error.hpp"
#include "windows/windows_api.hpp"

namespace launcher::win {

template <class Call>
auto callWithLastError(Call&& call) -> std::pair<decltype(call()), std::uint32_t>
{
    ::SetLastError(0);
    auto result = call();
    const DWORD code = ::GetLastError();
    return {result, code != 0 ? code : invalidArgumentCode};
}

} // namespace launcher::win
