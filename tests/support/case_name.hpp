#pragma once
// Test names for a table of cases: each case carries its own name, a valid
// test name, in its field `name`, and the parameterised test is named by it.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, RoadAgentExit, ::testing::Values(...), testing::caseName);
//
// An object rather than a function template: INSTANTIATE_TEST_SUITE_P also
// copies its name generator, which needs a value, not an overload set.

#include <gtest/gtest.h>

#include <string>

namespace launcher::testing {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return std::string(info.param.name);
    }
};

inline constexpr CaseName caseName{};

} // namespace launcher::testing
