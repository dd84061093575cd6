#pragma once
// The error value that every step of the run hands back beside its result.
//
// An error is a chain of heads ending in a cause: "fork/exec C:\x\a.exe"
// then a system code, "exec: \"C:\\x\\a.exe\"" then a fixed text, and so on.
// A system code is kept as a number and turned into text only when the
// message is formed, by the function the caller passes in (the system's
// message table on Windows, a stand-in in tests).

#include <cstdint>
#include <string>
#include <string_view>

namespace launcher {

// The platform's own code for a failure that has no system error code, and
// for a system call that failed while leaving the last-error value at 0.
inline constexpr std::uint32_t invalidArgumentCode = 0x20000027;

// The system's code for memory that could not be had
// (ERROR_NOT_ENOUGH_MEMORY).
inline constexpr std::uint32_t notEnoughMemoryCode = 8;

using SystemMessageFunction = std::string (*)(std::uint32_t code);

class [[nodiscard]] Error {
public:
    Error() = default; // success

    // A bare system error code: its message is the system message alone.
    static Error systemCode(std::uint32_t code);
    // A fixed text such as "file does not exist".
    static Error text(std::string_view text);
    // "op path: cause", e.g. "read /dev/stdin: " and the system message.
    static Error operation(std::string_view operation, std::string_view path, const Error& cause);
    // "call: " and the system message, e.g. "WaitForSingleObject: …".
    static Error systemCall(std::string_view call, std::uint32_t code);
    // "exec: " and the name as a quoted literal, ": " and the cause.
    static Error lookup(std::string_view name, const Error& cause);
    // "exit status " and the exit code read as a signed 32-bit number.
    static Error exitStatus(std::uint32_t exitCode);

    explicit operator bool() const { return kind_ != Kind::none; }

    // The whole message, with the system message looked up for a code.
    std::string message(SystemMessageFunction systemMessage) const;

    // The system code at the end of the chain, or 0 for a fixed text.
    std::uint32_t code() const { return kind_ == Kind::code ? code_ : 0; }

private:
    enum class Kind { none, code, text };
    Error withHead(std::string head) const;

    Kind kind_ = Kind::none;
    std::string head_; // "" or the heads joined by ": "
    std::uint32_t code_ = 0;
    std::string text_;
};

} // namespace launcher
