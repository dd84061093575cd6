#pragma once
// A result taken apart for a test's assertions: the value, which is nullopt
// after a failure as there is none, and the error, empty on success.
//
//   const auto [path, err] = parts(executablePath());
//   ASSERT_FALSE(err) << err.message(systemMessage);
//   EXPECT_EQ(path, "C:\\Tools\\launcher.exe");

#include <optional>
#include <utility>

#include "core/error.hpp"
#include "core/result.hpp"

namespace launcher::testing {

template <class T>
std::pair<std::optional<T>, Error> parts(Result<T> result)
{
    if (!result) return {std::nullopt, result.error()};
    return {std::move(*result), Error()};
}

} // namespace launcher::testing
