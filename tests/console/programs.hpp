#pragma once
// Where the programs under test and the tools that start them lie, as the
// build tells this test program, and the names Wine gives Linux paths.

#include <filesystem>
#include <string>

namespace launcher::console {

// launcher.exe and morvu-saml.exe, as the Windows build left them.
std::filesystem::path builtLauncher();
std::filesystem::path builtAgent();
// tools/wine-run: Wine with the project's prefix and settings.
std::filesystem::path wineRun();

// The name a Windows program sees for an absolute Linux path: Wine maps the
// Linux root to drive Z:, so /a/b becomes Z:\a\b.
std::string windowsName(const std::filesystem::path& linuxPath);

// A path as the launcher quotes a name in its messages, for a path of
// printable characters: in double quotes, each backslash and double quote
// preceded by a backslash.
std::string quotedPrintable(const std::string& path);

} // namespace launcher::console
