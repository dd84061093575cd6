/*
 * Turns the system's environment block into UTF-8 entries, keeps each name once with case ignored,
 * and writes entries back as a UTF-16 block. Entries go through the functions as plain
 * "name=value" texts, so the same list can be deduplicated and written out again.
 */
#include "core/agent/environment.hpp"

#include <unordered_map>

#include "core/text/unicode.hpp"
#include "core/text/utf16.hpp"

namespace launcher {

std::vector<std::string> environmentEntries(std::u16string_view block)
{
    std::vector<std::string> entries;
    for (std::size_t pos = 0; pos < block.size();) {
        std::size_t end = block.find(u'\0', pos);
        if (end == std::u16string_view::npos) end = block.size();
        // An empty piece is the block's closing double zero, so reading stops there even if more
        // units follow.
        if (end == pos) break;
        entries.push_back(utf16ToUtf8(block.substr(pos, end - pos)));
        pos = end + 1;
    }
    return entries;
}

std::vector<std::string> deduplicateEnvironment(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    std::unordered_map<std::string, std::size_t> placeOfName;
    for (const std::string& entry : entries) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            out.push_back(entry);
            continue;
        }
        // The lower-cased name maps to where it was first written: PATH then Path keeps PATH's
        // place and takes Path's text.
        const auto [place, isNew] = placeOfName.try_emplace(lowerCase(entry.substr(0, equals)), out.size());
        if (isNew) out.push_back(entry);
        else out[place->second] = entry;
    }
    return out;
}

std::u16string environmentBlock(const std::vector<std::string>& entries)
{
    std::u16string block;
    for (const std::string& entry : entries) {
        block += utf8ToUtf16(entry);
        block += u'\0';
    }
    // The extra zero makes an empty list still end in two zero units.
    if (entries.empty()) block += u'\0';
    block += u'\0';
    return block;
}

} // namespace launcher
