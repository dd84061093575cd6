#pragma once
// Lets the tests compare and print calendar times. They live in the
// namespace of CivilTime so that GoogleTest finds them.

#include <ostream>
#include <string>

#include "core/log/civil_time.hpp"

namespace launcher {

inline bool operator==(const CivilTime& a, const CivilTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

inline std::ostream& operator<<(std::ostream& out, const CivilTime& t)
{
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return out << t.year << "-" << two(t.month) << "-" << two(t.day) << " " << two(t.hour) << ":" << two(t.minute)
               << ":" << two(t.second);
}

} // namespace launcher
