#pragma once
// The agent's command line, written so that the C runtime's argument
// splitting gives the arguments back unchanged.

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

} // namespace launcher
