// The driver itself: a start that fails must fail the test that asked for
// it, not end the whole test program with the collectors' threads still
// running.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/e2e/driver.hpp"

namespace launcher::e2e {
namespace {

TEST(Driver, AStartThatFailsIsAnErrorOfThatTestAlone)
{
    TempDir dir;
    Launch l;
    l.exe = dir / L"no-such-program.exe";
    l.output = Sink::pipe;
    l.error = Sink::pipe;
    EXPECT_THROW(run(l), std::runtime_error);
}

} // namespace
} // namespace launcher::e2e
