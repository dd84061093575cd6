/*
 * Builds errors by putting heads in front of a cause, either a system code or a fixed text, and
 * forms the message text only when asked, joining heads and cause with ": ".
 */
#include "core/error.hpp"

#include "core/text/quoted_literal.hpp"

namespace launcher {

Error Error::systemCode(std::uint32_t code)
{
    Error e;
    e.kind_ = Kind::code;
    e.code_ = code;
    return e;
}

Error Error::text(std::string_view text)
{
    Error e;
    e.kind_ = Kind::text;
    e.text_ = text;
    return e;
}

Error Error::withHead(std::string head) const
{
    Error e = *this;
    // A new head goes in front: adding "fork/exec a" to the head "x" gives "fork/exec a: x".
    e.head_ = head_.empty() ? std::move(head) : std::move(head) + ": " + head_;
    return e;
}

Error Error::operation(std::string_view operation, std::string_view path, const Error& cause)
{
    return cause.withHead(std::string(operation) + " " + std::string(path));
}

Error Error::systemCall(std::string_view call, std::uint32_t code) { return systemCode(code).withHead(std::string(call)); }

Error Error::lookup(std::string_view name, const Error& cause) { return cause.withHead("exec: " + quotedLiteral(name)); }

Error Error::exitStatus(std::uint32_t exitCode)
{
    // Read as signed, an exit code of 0xFFFFFFFF shows as -1.
    return text("exit status " + std::to_string(static_cast<std::int32_t>(exitCode)));
}

std::string Error::message(SystemMessageFunction systemMessage) const
{
    // A code becomes text only here, through the caller's function.
    std::string cause = kind_ == Kind::code ? systemMessage(code_) : text_;
    return head_.empty() ? cause : head_ + ": " + cause;
}

} // namespace launcher
