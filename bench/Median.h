#pragma once
// The median the benchmarks print: the upper middle of the figures, 0 for none.

#include <algorithm>
#include <vector>

namespace benchsupport {
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace benchsupport
