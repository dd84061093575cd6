#pragma once
// The agent's command line, written so that the C runtime's argument
// splitting gives the arguments back unchanged.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// One argument, by these rules (bytes shown plainly, ␠ a blank):
//
//   argument            written as           why
//   (empty)             ""                   an empty argument needs quotes
//   --idpUrl=a          --idpUrl=a           nothing to protect
//   a␠b                 "a␠b"                a blank or a tab encloses it
//   a"b                 a\"b                 a quote is escaped, not enclosed
//   a\"b                a\\\"b               k backslashes before a quote: 2k+1
//   a\\b                a\\b                 other backslashes stay single
//   a␠b\\               "a␠b\\\\"            trailing ones doubled when enclosed
//   a\\                 a\\                  … and left alone when not
//   a<LF>b              a<LF>b               line ends cause no quoting
std::string quoteArgument(std::string_view argument);

// The arguments quoted and joined by exactly one blank.
std::string commandLine(const std::vector<std::string>& arguments);

// Whether quoteArgument writes the argument in double quotes.
bool isEnclosedInQuotes(std::string_view argument);

// The longest command line CreateProcessW takes, in UTF-16 units with its
// closing zero.
inline constexpr std::size_t commandLineLimit = 32767;

// The UTF-16 units of commandLine(arguments), without its closing zero,
// counted without writing the line: quoting adds only ASCII characters
// between whole characters, so each argument's units are its own plus
// what quoting adds.
std::size_t commandLineUnits(const std::vector<std::string>& arguments);

} // namespace launcher
