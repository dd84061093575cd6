// The main road, for a caller that writes the address into a pipe.
#include <gtest/gtest.h>

#include "agent_report.hpp"
#include "driver.hpp"

namespace launcher::e2e {
namespace {

TEST(Road, TrimmedAddressArrivesAsTheOneArgument)
{
    Installation inst;
    Launch l;
    l.exe = inst.launcher;
    l.pieces = {"  https://idp.example", ".com/x \r\n"};
    const Outcome o = run(l);
    ASSERT_EQ(o.exitCode, 0u) << o.err;
    EXPECT_EQ(o.err, "");
    const auto report = testing::parseAgentReport(o.out);
    ASSERT_TRUE(report) << o.out;
    ASSERT_EQ(report->argv.size(), 2u);
    EXPECT_EQ(report->argv[0], utf8(inst.agent));
    EXPECT_EQ(report->argv[1], "--idpUrl=https://idp.example.com/x");
}

} // namespace
} // namespace launcher::e2e
