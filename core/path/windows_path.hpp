#pragma once
// Windows path rules as pure text operations on UTF-8 bytes. Only ASCII
// bytes are tested ("\", "/", ":", ".", letters), so every other character
// passes through unchanged. "\" and "/" both separate; wherever a rule
// writes a separator it writes "\". Nothing on disk is consulted.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

inline bool isPathSeparator(char c) { return c == '\\' || c == '/'; }

// The length in bytes of the leading drive (C:) or share (\\server\share,
// \\?\C:, \\?\UNC) of a path; 0 when it has none.
std::size_t volumeLength(std::string_view path);

// A volume longer than a drive's two bytes.
inline bool hasShareVolume(std::string_view path) { return volumeLength(path) > 2; }

// Removes "." elements, resolvable ".." elements and repeated separators,
// and writes every separator as "\". Trailing dots and blanks of an element
// stay. A separator ends the result only at a root (C:\, \, \\server\share\).
std::string cleanPath(std::string_view path);

// The path without its last element; a root keeps its separator.
std::string directoryPart(std::string_view path);

// A cleaned path made of a directory and a non-empty name, never turning
// two parts that are no share paths into one.
std::string joinPath(std::string_view directory, std::string_view name);

// True when the last "." stands after the last ":", "\" or "/".
bool hasExtension(std::string_view path);

// The form in which a long absolute path is handed to the file-status
// calls: "\\?\" in front, "/" read as "\", "." elements and repeated
// separators dropped. Paths shorter than 248 bytes, relative paths, paths
// that begin with two backslashes and paths with a ".." element come back
// unchanged.
std::string extendedLengthForm(std::string_view path);

} // namespace launcher
