#pragma once

#include <cstdint>
#include <optional>

#include "core/log/local_time.hpp"

namespace launcher::win {

// The system clock: UTC, whole seconds since 1601.
std::int64_t utcNow();

// The system's time-zone rule as the system gives it now; nullopt when the
// call fails.
std::optional<TimeZoneRule> readTimeZone();

// The system's time-zone rule, asked once at the first use and kept for the
// rest of the process; nullopt when the system has none.
const std::optional<TimeZoneRule>& systemTimeZone();

} // namespace launcher::win
