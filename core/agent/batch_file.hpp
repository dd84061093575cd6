#pragma once
// Windows starts a .bat or .cmd file through cmd.exe, which reads the whole
// command line, argument zero included, as commands and expansions. An
// address from standard input must never be able to run a command, and the
// agent's own path must never run another program, so such a start is
// refused when a character cmd.exe acts on could reach it.

#include <cstddef>
#include <string_view>

namespace launcher {

// The longest line cmd.exe reads is 8,191 characters, and Windows hands it
// the launcher's command line enclosed in two double quotes
// (cmd.exe /c "<line>"): so a batch agent's command line may be 8,189
// units long, without its closing zero. A longer one would not reach the
// batch file (Wine's cmd.exe then runs nothing and ends with 0, which
// would pass for the agent's success).
inline constexpr std::size_t commandProcessorLineLimit = 8191;
inline constexpr std::size_t batchCommandLineLimit = commandProcessorLineLimit - 2;

// The file's name, with trailing dots and blanks ignored as Windows ignores
// them, ends in .bat or .cmd in any case.
bool isBatchFile(std::string_view path);

// An argument after argument zero: % ! ^ & | < > ( ) " carriage return or
// line feed, each of which cmd.exe would act on wherever it stands.
bool hasCommandProcessorCharacter(std::string_view argument);

// Argument zero, the agent's path: cmd.exe expands % and ! even inside
// double quotes, and acts on & | < > ^ ( ) outside them. The quoting rule
// encloses a path only when it holds a blank or a tab:
//
//   argument zero               quoted as               refused
//   C:\Tools (x86)\a.bat        "C:\Tools (x86)\a.bat"  no: ( ) inside quotes
//   C:\R&D\a.bat                C:\R&D\a.bat            yes: & splits the line
//   C:\p(1)\a.bat               C:\p(1)\a.bat           yes
//   C:\p %OS% q\a.bat           "C:\p %OS% q\a.bat"     yes: %OS% is expanded
//   C:\café b\a.bat             "C:\café b\a.bat"       no
bool isUnsafeBatchArgumentZero(std::string_view argumentZero);

} // namespace launcher
