#pragma once
// Windows starts a .bat or .cmd file through cmd.exe, which reads parts of
// the command line as commands and expansions. An address from standard
// input must never be able to run a command, so such a start is refused
// when the address carries any character cmd.exe acts on.

#include <string_view>

namespace launcher {

// The file's name, with trailing dots and blanks ignored as Windows ignores
// them, ends in .bat or .cmd in any case.
bool isBatchFile(std::string_view path);

// % ! ^ & | < > ( ) " carriage return or line feed.
bool hasCommandProcessorCharacter(std::string_view argument);

} // namespace launcher
