#include "core/system/system_message.hpp"

#include <array>

#include "core/error.hpp"
#include "core/text/utf16.hpp"

namespace launcher {

std::optional<std::string_view> platformErrorText(std::uint32_t code)
{
    if (code < platformCodeFirst || code > platformCodeLast) return std::nullopt;
    // Only "invalid argument" is ever produced; the rest of the range is
    // reserved and answers with a text that names the entry.
    if (code == invalidArgumentCode) return "invalid argument";
    static const auto texts = [] {
        std::array<std::string, platformCodeLast - platformCodeFirst + 1> t;
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = "platform error " + std::to_string(i);
        return t;
    }();
    return texts[code - platformCodeFirst];
}

std::string systemMessage(std::uint32_t code, const FormatMessageFunction& formatMessage)
{
    if (const auto text = platformErrorText(code)) return std::string(*text);

    std::array<char16_t, messageBufferUnits> buffer{};
    std::uint32_t length = formatMessage(code, englishUnitedStates, buffer.data(), messageBufferUnits);
    if (length == 0) length = formatMessage(code, 0, buffer.data(), messageBufferUnits);
    if (length == 0) return "winapi error #" + std::to_string(static_cast<std::int32_t>(code));
    if (length > messageBufferUnits) length = messageBufferUnits;

    while (length > 0 && (buffer[length - 1] == u'\r' || buffer[length - 1] == u'\n')) --length;
    return utf16ToUtf8(std::u16string_view(buffer.data(), length));
}

} // namespace launcher
