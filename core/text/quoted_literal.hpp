#pragma once

#include <string>
#include <string_view>

namespace launcher {

// A name written for a message as a double-quoted literal, read as UTF-8:
//
//   input                      output
//   C:\Tools\morvu-saml.exe    "C:\\Tools\\morvu-saml.exe"
//   say "hi"                   "say \"hi\""
//   é, Ω, 😀, U+FFFD           unchanged (printable)
//   BEL BS FF LF CR TAB VT     \a \b \f \n \r \t \v
//   other below U+0020         \x1b            (two lower-case hex digits)
//   U+007F, U+00A0, U+200B     \u007f \u00a0 \u200b
//   not printable, > U+FFFF    \U000e0001
//   byte FF (not UTF-8)        \xff
std::string quotedLiteral(std::string_view text);

} // namespace launcher
