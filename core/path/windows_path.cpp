/*
 * Splits a path into its volume (a drive or share prefix) and the rest, then rebuilds the rest
 * element by element. cleanPath is the core step: directoryPart and joinPath pass their parts
 * through it, and volumeLength marks the part it must not touch. extendedLengthForm walks the
 * elements the same way but gives up on "..". hasExtension only compares the last dot with the
 * last separator.
 */
#include "core/path/windows_path.hpp"

#include <algorithm>

namespace launcher {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string withBackslashes(std::string text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

} // namespace

std::size_t volumeLength(std::string_view path)
{
    const std::size_t n = path.size();
    if (n < 2) return 0;
    if (isAsciiLetter(path[0]) && path[1] == ':') return 2;
    // \\server\share: two separators, then a server name that does not
    // begin with a separator or "." (\\.\ is a device path, no volume).
    if (n >= 5 && isPathSeparator(path[0]) && isPathSeparator(path[1]) && !isPathSeparator(path[2]) &&
        path[2] != '.') {
        // Scans the server name, which must be followed by a separator and at least one more byte.
        // For \\srv\sh the separator is at 5, the share runs from 6 to the end, and the length is
        // 8.
        std::size_t i = 3;
        while (i <= n - 2 && !isPathSeparator(path[i])) ++i;
        if (i > n - 2) return 0;
        ++i; // the first byte of the share name
        if (isPathSeparator(path[i]) || path[i] == '.') return 0;
        while (i < n && !isPathSeparator(path[i])) ++i;
        return i;
    }
    return 0;
}

std::string cleanPath(std::string_view path)
{
    const std::size_t volume = volumeLength(path);
    const std::string_view v = path.substr(0, volume);
    const std::string_view r = path.substr(volume);
    // For a path that is only a volume, a share comes back with "/" written as "\", while a drive
    // or an empty path gets a "." added. So "C:" becomes "C:." and "" becomes ".".
    if (r.empty()) return volume > 2 ? withBackslashes(std::string(v)) : std::string(v) + ".";

    const bool rooted = isPathSeparator(r[0]);
    std::string out = rooted ? "\\" : "";
    // ".." may remove only what stands beyond the root and beyond the ".."
    // elements that could not be resolved.
    std::size_t fixed = out.size();
    for (std::size_t pos = 0; pos < r.size();) {
        std::size_t end = pos;
        while (end < r.size() && !isPathSeparator(r[end])) ++end;
        const std::string_view element = r.substr(pos, end - pos);
        pos = end + 1;
        if (element.empty() || element == ".") continue;
        if (element == "..") {
            // With out "a\b", ".." cuts at the last "\" to give "a"; max keeps a root, so "\a"
            // becomes "\". In a relative path, a ".." that has nothing left to remove is kept and
            // raises `fixed`, so "..\..\x" stays as it is. In a rooted path it is dropped, so
            // "\.." gives "\".
            if (out.size() > fixed) {
                const std::size_t sep = out.rfind('\\');
                out.resize(sep == std::string::npos ? fixed : std::max(sep, fixed));
            } else if (!rooted) {
                if (!out.empty()) out += '\\';
                out += "..";
                fixed = out.size();
            }
            continue;
        }
        // Writes a separator before each element but the first, and none after a leading "\" that
        // is already there.
        if (!out.empty() && out != "\\") out += '\\';
        out += element;
    }
    if (out.empty()) out = ".";
    return withBackslashes(std::string(v) + out);
}

std::string directoryPart(std::string_view path)
{
    const std::size_t volume = volumeLength(path);
    const std::string_view v = path.substr(0, volume);
    std::size_t last = path.size();
    while (last > volume && !isPathSeparator(path[last - 1])) --last;
    const std::string d = cleanPath(path.substr(volume, last - volume));
    // With a share volume, a cleaned rest of "." is dropped, so "\\srv\sh" stays as it is. A drive
    // keeps it, so "C:file" gives "C:.".
    if (d == "." && volume > 2) return std::string(v);
    return std::string(v) + d;
}

std::string joinPath(std::string_view directory, std::string_view name)
{
    if (directory.empty()) return cleanPath(name);
    // A bare drive joins with no separator, so "C:" and "x" give "C:x", which stays relative on
    // that drive.
    if (directory.size() == 2 && directory[1] == ':') return cleanPath(std::string(directory) + std::string(name));
    std::string joined = cleanPath(std::string(directory) + "\\" + std::string(name));
    const std::string cleanDirectory = cleanPath(directory);
    if (!hasShareVolume(joined) || hasShareVolume(cleanDirectory)) return joined;
    // The join alone would have made a share out of \\server and share.
    std::string out = cleanDirectory;
    if (out.back() != '\\') out += '\\';
    return out + cleanPath(name);
}

bool hasExtension(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    // A dot in a directory name does not count, so "a.b\c" has no extension.
    const std::size_t sep = path.find_last_of(":\\/");
    return sep == std::string_view::npos || dot > sep;
}

std::string extendedLengthForm(std::string_view path)
{
    const std::string original(path);
    if (path.size() < 248) return original;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return original;
    const std::size_t volume = volumeLength(path);
    // Absolute means a share, or a drive followed by a separator. "C:x" is relative, so it comes
    // back unchanged.
    const bool absolute = volume > 2 || (volume == 2 && path.size() > 2 && isPathSeparator(path[2]));
    if (!absolute) return original;

    // Each element, starting with the drive, is preceded by one "\", so "C:/a//b" gives
    // "\\?\C:\a\b".
    std::string out = "\\\\?";
    for (std::size_t pos = 0; pos < path.size();) {
        std::size_t end = pos;
        while (end < path.size() && !isPathSeparator(path[end])) ++end;
        const std::string_view element = path.substr(pos, end - pos);
        pos = end + 1;
        if (element.empty() || element == ".") continue;
        // The path is given back whole instead of a prefixed form that would still hold "..".
        if (element == "..") return original;
        out += '\\';
        out += element;
    }
    return out;
}

} // namespace launcher
