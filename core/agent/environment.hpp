#pragma once
// The environment handed to the agent: the launcher's own, each name once.

#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// The entries of a block as the system gives it: cut at every zero unit,
// ending at the first empty piece; "=C:=C:\x" entries are kept.
std::vector<std::string> environmentEntries(std::u16string_view block);

// Each name once, names compared without regard to case (A-Z alone for an
// all-ASCII name, else Unicode's simple lower-case mapping). A later entry's
// text replaces the earlier one in the earlier one's place. Every entry that
// begins with "=" has the empty name, so they count as one; an entry
// without "=" has no name and is always kept.
std::vector<std::string> deduplicateEnvironment(const std::vector<std::string>& entries);

// Each entry in UTF-16 followed by a zero unit, and one more zero unit;
// an empty list gives two zero units.
std::u16string environmentBlock(const std::vector<std::string>& entries);

} // namespace launcher
