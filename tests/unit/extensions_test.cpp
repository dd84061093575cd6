#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/agent/extensions.hpp"

using launcher::extensionList;

TEST(ExtensionList, FromPathext)
{
    using List = std::vector<std::string>;
    const List defaults = {".com", ".exe", ".bat", ".cmd"};
    struct Case {
        std::optional<std::string> pathext;
        List expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, defaults},
        {"", defaults},
        {".EXE;.BAT", {".exe", ".bat"}},
        {"EXE;;BAT", {".exe", ".bat"}},
        {";", {}},
        {";;;", {}},
        {".exe", {".exe"}},
        {".EXE;", {".exe"}},
        {";.EXE", {".exe"}},
        {".", {"."}},
        {"..", {".."}},
        // duplicates stay, in their order
        {".exe;.EXE;.Exe", {".exe", ".exe", ".exe"}},
        // items are not trimmed; a "." goes in front of what is there
        {" .exe; bat ;\t", {". .exe", ". bat ", ".\t"}},
        // the Windows default, lower-cased
        {".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC",
         {".com", ".exe", ".bat", ".cmd", ".vbs", ".vbe", ".js", ".jse", ".wsf", ".wsh", ".msc"}},
        // outside ASCII: the simple lower-case mapping of Unicode 10.0
        {".\xC3\x89XE", {".\xC3\xA9xe"}},
        {"\xC4\xB0", {".i"}},
        {".\xE2\x84\xAA;.\xCE\xA3", {".k", ".\xCF\x83"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathext ? "\"" + *c.pathext + "\"" : std::string("(missing)"));
        EXPECT_EQ(extensionList(c.pathext), c.expected);
    }
}
