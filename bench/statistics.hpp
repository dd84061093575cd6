#pragma once
// Figures from repeated measurements. Process starts under Wine vary a lot
// from one to the next, so every figure is a median.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace launcher::bench {

inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double smallest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

} // namespace launcher::bench
