#include "windows/system_message.hpp"

#include "core/system/system_message.hpp"
#include "windows/system_calls.hpp"

namespace launcher::win {

std::string systemMessage(std::uint32_t code)
{
    return launcher::systemMessage(code, [](std::uint32_t c, std::uint32_t language, char16_t* buffer,
                                            std::uint32_t size) -> std::uint32_t {
        constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_IGNORE_INSERTS;
        return calls().FormatMessageW(flags, nullptr, c, language, reinterpret_cast<wchar_t*>(buffer), size, nullptr);
    });
}

} // namespace launcher::win
