#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/result.hpp"

using launcher::Error;
using launcher::Result;

namespace {

std::string codeOnly(std::uint32_t code) { return "<" + std::to_string(code) + ">"; }

Result<std::string> halfOf(int n)
{
    if (n % 2 != 0) return Error::text("odd");
    return std::to_string(n / 2);
}

} // namespace

TEST(Result, HoldsTheValueOrTheErrorNeverBoth)
{
    const Result<std::string> even = halfOf(8);
    ASSERT_TRUE(even);
    EXPECT_EQ(*even, "4");
    EXPECT_EQ(even->size(), 1u);
    EXPECT_FALSE(even.error());

    const Result<std::string> odd = halfOf(7);
    EXPECT_FALSE(odd);
    ASSERT_TRUE(odd.error());
    EXPECT_EQ(odd.error().message(codeOnly), "odd");
}

TEST(Result, AValueThatOnlyMoves)
{
    Result<std::unique_ptr<int>> made = std::make_unique<int>(3);
    ASSERT_TRUE(made);
    const std::unique_ptr<int> taken = *std::move(made);
    EXPECT_EQ(*taken, 3);
}

// Reading the value of a failure is a fault of the program, not a value of
// some default: it ends the process. Death tests start the test program
// again, which is left to the native build.
#ifndef _WIN32
TEST(ResultDeathTest, TheValueOfAFailureCannotBeRead)
{
    const Result<std::string> odd = halfOf(7);
    EXPECT_DEATH((void)*odd, "");
    EXPECT_DEATH((void)odd->size(), "");
    EXPECT_DEATH((void)Result<int>(Error()), "");
}
#endif
