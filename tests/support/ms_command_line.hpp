#pragma once
// The Microsoft C runtime's documented splitting of a command line into
// arguments, written out so that tests can check the quoting by a round
// trip (quote, join, split again) without a Windows system.

#include <string>
#include <string_view>
#include <vector>

namespace launcher::testing {

// argv[0] is read as a program name: up to the first blank or tab outside
// double quotes; the quotes are dropped and there are no backslash escapes
// ("C:\Program Files"\x.exe and C:\"Program Files\x.exe" both give
// C:\Program Files\x.exe). Every later argument follows the escape rules:
//   2n backslashes and "     n backslashes, and the quote opens or closes
//   2n+1 backslashes and "   n backslashes and a literal "
//   "" inside quotes         a literal " (quotes stay open)
//   other backslashes        literal
// Blanks and tabs outside quotes separate arguments. (Runtimes differ on
// whether quotes stay open after "" inside them; the launcher's quoting
// never writes "" inside quotes, so the round trips do not depend on it.)
std::vector<std::string> splitCommandLine(std::string_view line);

// The same rules for arguments after the first, applied from the start.
std::vector<std::string> splitArguments(std::string_view line);

} // namespace launcher::testing
