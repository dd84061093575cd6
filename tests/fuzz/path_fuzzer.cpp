// Path cleaning and joining. The input is a path, or two paths split at the
// first zero byte (a byte no Windows path holds); without one, the second
// part is the agent's file name, the join the launcher itself makes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/check.hpp"
#include "core/path/windows_path.hpp"

namespace {

using fuzz::shown;
using launcher::cleanPath;
using launcher::hasShareVolume;
using launcher::volumeLength;

void checkCleaned(std::string_view path)
{
    const std::string cleaned = cleanPath(path);
    const auto show = [&] { return fuzz::Shown{"path", shown(path)}; };
    const auto showCleaned = [&] { return fuzz::Shown{"cleaned", shown(cleaned)}; };

    FUZZ_CHECK(!cleaned.empty(), "cleaning never gives an empty text", show());
    FUZZ_CHECK(cleaned.find('/') == std::string::npos, "a cleaned path holds no \"/\"", show(), showCleaned());

    // The drive or share is kept as it was written, "/" read as "\".
    std::string volume(path.substr(0, volumeLength(path)));
    for (char& c : volume)
        if (c == '/') c = '\\';
    FUZZ_CHECK(cleaned.compare(0, volume.size(), volume) == 0, "the volume part is kept", show(), showCleaned());

    // Element by element after the volume: no empty ones (a separator ends
    // the path only at a root), no "." unless it is all there is, and ".."
    // only piled up at the front of a relative path.
    std::string_view rest = std::string_view(cleaned).substr(volume.size());
    const bool rooted = !rest.empty() && rest[0] == '\\';
    const bool wasRooted = path.size() > volume.size() && launcher::isPathSeparator(path[volume.size()]);
    FUZZ_CHECK(rooted == wasRooted, "a rooted path stays rooted, a relative one relative", show(), showCleaned());
    if (rooted) rest.remove_prefix(1);
    FUZZ_CHECK(!rest.empty() || rooted || volume.size() > 2, "only a share may stand with nothing after it", show(),
               showCleaned());
    if (!rest.empty()) {
        bool leading = true;
        for (std::size_t pos = 0;;) {
            const std::size_t end = std::min(rest.find('\\', pos), rest.size());
            const std::string_view element = rest.substr(pos, end - pos);
            FUZZ_CHECK(!element.empty(), "a cleaned path has no empty element", show(), showCleaned());
            FUZZ_CHECK(element != "." || rest == ".", "a cleaned path has no \".\" element", show(), showCleaned());
            if (element == "..")
                FUZZ_CHECK(leading && !rooted, "\"..\" is left only at the front of a relative path", show(),
                           showCleaned());
            else
                leading = false;
            if (end == rest.size()) break;
            pos = end + 1;
        }
    }

    // Cleaning keeps what a relative path means: resolved below a
    // directory, the cleaned path names the same place as the path itself.
    if (volume.empty() && !wasRooted) {
        const std::string base = "\\r\\s\\t\\";
        const std::string below = cleanPath(base + std::string(path));
        FUZZ_CHECK(cleanPath(base + cleaned) == below, "a cleaned relative path means what the path meant", show(),
                   showCleaned(), {"below", shown(below)});
    }

    // Cleaning again changes nothing, with one exception that the rules
    // themselves make: a relative path that comes out beginning with a
    // drive (a\..\C:x) is read with that drive the second time, so
    // a\..\C: gives C: and then C:., and a\..\C:.\x gives C:.\x and then
    // C:x. Once the volume stays, cleaning changes nothing.
    const std::string again = cleanPath(cleaned);
    if (volumeLength(cleaned) != volume.size()) {
        FUZZ_CHECK(volume.empty() && volumeLength(cleaned) == 2, "cleaning gains no volume but a leading drive",
                   show(), showCleaned());
        FUZZ_CHECK(cleanPath(again) == again, "cleaning a cleaned path with its drive changes nothing", show(),
                   showCleaned(), {"again", shown(again)});
    } else {
        FUZZ_CHECK(again == cleaned, "cleaning a cleaned path changes nothing", show(), showCleaned(),
                   {"again", shown(again)});
    }
}

void checkJoined(std::string_view directory, std::string_view name)
{
    if (name.empty()) return; // a join always has a name to add
    const std::string joined = launcher::joinPath(directory, name);
    FUZZ_CHECK(joined.find('/') == std::string::npos, "a joined path holds no \"/\"",
               {"directory", shown(directory)}, {"name", shown(name)}, {"joined", shown(joined)});
    if (!hasShareVolume(directory) && !hasShareVolume(name))
        FUZZ_CHECK(!hasShareVolume(joined), "two parts that are no share paths never join into one",
                   {"directory", shown(directory)}, {"name", shown(name)}, {"joined", shown(joined)});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view directory = input.substr(0, zero);
    const std::string_view name = zero == std::string_view::npos ? "morvu-saml.exe" : input.substr(zero + 1);

    checkCleaned(directory);
    if (zero != std::string_view::npos) checkCleaned(name);
    checkJoined(directory, name);
    return 0;
}
