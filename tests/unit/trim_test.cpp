#include <gtest/gtest.h>
#include "text/trim.hpp"
TEST(Trim, Placeholder) { EXPECT_EQ(launcher::trimSpace("  a \r\n"), "a"); }
