/*
 * Locates the built programs and the Wine tool, each checked to exist when asked for, and turns
 * absolute Linux paths into the Windows names and the quoted form that the launcher's messages
 * use.
 */
#include "tests/console/programs.hpp"

#include <stdexcept>

namespace launcher::console {

namespace {

std::filesystem::path existing(const std::filesystem::path& path)
{
    // The check runs on every call rather than being cached, so each caller gets the runtime_error
    // naming the missing file.
    if (!std::filesystem::exists(path))
        throw std::runtime_error(path.string() + " is missing: build the Windows side first (make windows)");
    return path;
}

} // namespace

std::filesystem::path builtLauncher() { return existing(std::filesystem::path(LAUNCHER_BIN_DIR) / "launcher.exe"); }
std::filesystem::path builtAgent() { return existing(std::filesystem::path(LAUNCHER_BIN_DIR) / "morvu-saml.exe"); }
std::filesystem::path wineRun() { return existing(WINE_RUN); }

std::string windowsName(const std::filesystem::path& linuxPath)
{
    if (!linuxPath.is_absolute()) throw std::invalid_argument("not an absolute path: " + linuxPath.string());
    // lexically_normal drops "." and ".." parts before the slashes are turned, so /a/./b/../c
    // becomes Z:\a\c.
    std::string name = "Z:" + linuxPath.lexically_normal().string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

std::string quotedPrintable(const std::string& path)
{
    std::string out = "\"";
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw std::invalid_argument("a control character would be escaped otherwise: " + path);
        // For the text C:\a"b this gives "C:\\a\"b" with its outer quotes.
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace launcher::console
