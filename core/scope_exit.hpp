#pragma once
// Runs a clean-up when the scope ends, on every way out of it, where the
// order of clean-ups matters more than what owns what.

#include <utility>

namespace launcher {

template <class CleanUp>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(CleanUp cleanUp) : cleanUp_(std::move(cleanUp)) {}
    ~ScopeExit() { cleanUp_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    CleanUp cleanUp_;
};

} // namespace launcher
