#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The extensions tried after the agent's own name, from the value of
// "PATHEXT" (nullopt when the variable is missing):
//
//   PATHEXT          list
//   (missing), ""    .com .exe .bat .cmd
//   .EXE;.BAT        .exe .bat
//   EXE;;BAT         .exe .bat          (empty items skipped, "." added)
//   ;                (none)
std::vector<std::string> extensionList(const std::optional<std::string>& pathext);

} // namespace launcher
