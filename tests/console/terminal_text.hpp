#pragma once
// What a terminal shows of the bytes a program wrote to it, roughly: Wine's
// console draws on the terminal with escape sequences (cursor visibility,
// positioning, colours) and writes CR LF with the terminal adding a CR of its
// own. The tests look for lines of text in it, so the sequences and the
// carriage returns are dropped and the line feeds kept.

#include <string>
#include <string_view>

namespace launcher::console {

std::string terminalText(std::string_view written);

} // namespace launcher::console
