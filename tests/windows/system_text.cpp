#include "tests/windows/system_text.hpp"

#include <gtest/gtest.h>

#include "tests/support/windows_text.hpp"

namespace launcher::win::testing {

std::string systemText(std::uint32_t code)
{
    // The real call, whatever the table holds at the moment.
    std::optional<std::string> text = launcher::testing::systemText(code);
    if (!text) ADD_FAILURE() << "the system has no text for code " << code;
    return text.value_or(std::string());
}

} // namespace launcher::win::testing
