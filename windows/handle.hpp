#pragma once
// Owners for kernel handles. The system uses two values for "no handle":
// NULL (process and thread handles, DuplicateHandle) and
// INVALID_HANDLE_VALUE (CreateFileW); each owner knows the one of its kind, so neither is ever closed as if it were a handle.

#include <utility>

#include "windows/system_calls.hpp"

namespace launcher::win {

template <class Traits>
class UniqueHandleOf {
public:
    UniqueHandleOf() = default;
    explicit UniqueHandleOf(HANDLE h) : handle_(h) {}
    UniqueHandleOf(UniqueHandleOf&& other) noexcept : handle_(other.release()) {}
    UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~UniqueHandleOf() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }

    // Gives the handle up without closing it.
    HANDLE release() { return std::exchange(handle_, Traits::invalid()); }

    void reset(HANDLE h = Traits::invalid())
    {
        const HANDLE old = std::exchange(handle_, h);
        if (old != Traits::invalid()) Traits::close(old);
    }

private:
    HANDLE handle_ = Traits::invalid();
};

struct KernelHandleTraits {
    static HANDLE invalid() { return nullptr; }
    static void close(HANDLE h) { calls().CloseHandle(h); }
};
struct FileHandleTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { calls().CloseHandle(h); }
};

using UniqueHandle = UniqueHandleOf<KernelHandleTraits>; // NULL when empty
using UniqueFile = UniqueHandleOf<FileHandleTraits>;     // INVALID_HANDLE_VALUE when empty

} // namespace launcher::win
