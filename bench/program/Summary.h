#pragma once
// One line of figures: median, 99th percentile and maximum of a sample.
#include <algorithm>
#include <cstdio>
#include <vector>

inline void PrintSummary(const char* label, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
    };
    std::printf("%-52s %9.3f %9.3f %9.3f\n", label, at(0.5), at(0.99), values.back());
}
