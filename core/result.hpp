#pragma once
// What a step that can fail gives back: its value, or the error that
// stopped it, never both.
//
//   Result<std::string> path = executablePath();
//   if (!path) return path.error();
//   use(*path);
//
// The value of a failed step does not exist, so it cannot be read by
// mistake: asking for it is a fault of the program and ends the process.

#include <cstdlib>
#include <optional>
#include <utility>

#include "core/error.hpp"

namespace launcher {

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // An empty error here would be a success without a value.
    Result(Error error) : error_(std::move(error))
    {
        if (!error_) std::abort();
    }

    explicit operator bool() const { return value_.has_value(); }

    // Empty on success.
    const Error& error() const { return error_; }

    T& operator*() & { return checked(*this); }
    const T& operator*() const& { return checked(*this); }
    T&& operator*() && { return std::move(checked(*this)); }
    T* operator->() { return &checked(*this); }
    const T* operator->() const { return &checked(*this); }

private:
    template <class Self>
    static auto& checked(Self& self)
    {
        if (!self.value_) std::abort();
        return *self.value_;
    }

    std::optional<T> value_;
    Error error_;
};

} // namespace launcher
