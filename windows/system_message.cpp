/*
 * Gives the core's system-message routines a callback that fills the caller's UTF-16 buffer with
 * the system's text for a code and language, and returns FormatMessageW's count.
 */
#include "windows/system_message.hpp"

#include "windows/system_calls.hpp"
#include "windows/wide_text.hpp"

namespace launcher::win {

namespace {

std::uint32_t formatMessage(std::uint32_t code, std::uint32_t language, char16_t* buffer, std::uint32_t size)
{
    // Inserts are ignored, so any placeholders in the text are left as they are.
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS;
    return calls().FormatMessageW(flags, nullptr, code, language, asWide(buffer), size, nullptr);
}

} // namespace

std::string systemMessage(std::uint32_t code) { return launcher::systemMessage(code, formatMessage); }

SystemMessageText systemMessageText(std::uint32_t code) { return launcher::systemMessageText(code, formatMessage); }

} // namespace launcher::win
