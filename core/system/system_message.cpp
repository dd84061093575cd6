/*
 * Builds the text of an error code in a fixed buffer held in place. Platform codes get fixed
 * English text. Any other code goes to the given message-table call, first in US English, then in
 * the system's language, and last to "winapi error #" followed by the code. The UTF-16 text is
 * trimmed of trailing line breaks and converted to UTF-8 directly into the buffer. systemMessage
 * copies that text into a string.
 */
#include "core/system/system_message.hpp"

#include <charconv>
#include <cstring>

#include "core/error.hpp"
#include "core/text/utf16.hpp"

namespace launcher {

namespace {

// Appends to the text in place; a text and number that cannot outgrow the
// capacity are all that is ever put in.
struct Writer {
    char* out;
    std::size_t size = 0;
    void text(std::string_view s)
    {
        std::memcpy(out + size, s.data(), s.size());
        size += s.size();
    }
    template <class Number>
    void number(Number n)
    {
        // to_chars stops at the capacity, and the end pointer it returns, measured from the start
        // of the buffer, gives the new size.
        size = static_cast<std::size_t>(std::to_chars(out + size, out + SystemMessageText::capacity, n).ptr - out);
    }
};

} // namespace

SystemMessageText systemMessageText(std::uint32_t code, const FormatMessageFunction& formatMessage)
{
    SystemMessageText message;
    Writer w{message.bytes_.data()};
    if (code >= platformCodeFirst && code <= platformCodeLast) {
        if (code == invalidArgumentCode) {
            w.text("invalid argument");
        } else {
            w.text("platform error ");
            w.number(code - platformCodeFirst);
        }
        message.size_ = w.size;
        return message;
    }

    std::array<char16_t, messageBufferUnits> buffer{};
    std::uint32_t length = formatMessage(code, englishUnitedStates, buffer.data(), messageBufferUnits);
    if (length == 0) length = formatMessage(code, 0, buffer.data(), messageBufferUnits);
    if (length == 0) {
        w.text("winapi error #");
        // Because the code is shown as signed, a code with the top bit set prints as a negative
        // number.
        w.number(static_cast<std::int32_t>(code));
        message.size_ = w.size;
        return message;
    }
    // A reported length past the buffer is capped so that the trim and the conversion read only
    // its 300 units, which convert to at most 900 bytes, the capacity.
    if (length > messageBufferUnits) length = messageBufferUnits;
    while (length > 0 && (buffer[length - 1] == u'\r' || buffer[length - 1] == u'\n')) --length;
    message.size_ = utf16ToUtf8(std::u16string_view(buffer.data(), length), message.bytes_.data());
    return message;
}

std::string systemMessage(std::uint32_t code, const FormatMessageFunction& formatMessage)
{
    return std::string(systemMessageText(code, formatMessage).view());
}

} // namespace launcher
