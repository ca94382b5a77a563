// DrawIndex: always inside 0..n-1, the scaling splits the 32-bit range evenly,
// and draws are roughly uniform (chi-square with a bound loose enough that a
// fair source fails it with a chance far below one in a billion).

#include "training/DrawIndex.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

TEST(DrawIndexTest, ScalingMapsTheEndsOfTheRangeInside)
{
    for (int n : {1, 2, 3, 10, 41, 1000, INT_MAX}) {
        EXPECT_EQ(drawindex::IndexFromSecureValue(0, n), 0) << n;
        EXPECT_EQ(drawindex::IndexFromSecureValue(UINT32_MAX, n), n - 1) << n;
        EXPECT_EQ(drawindex::IndexFromSecureValue(UINT32_MAX - 1, n), n - 1) << n;
    }
    for (int n : {0, -1, INT_MIN}) {
        EXPECT_EQ(drawindex::IndexFromSecureValue(12345, n), 0);
        EXPECT_EQ(DrawIndex(n), 0);
        EXPECT_EQ(drawindex::FallbackIndex(n), 0);
    }
}

// The first r that maps to index k, by binary search over the monotone scaling.
uint64_t FirstValueFor(int k, int n)
{
    uint64_t lo = 0, hi = uint64_t(UINT32_MAX) + 1;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (drawindex::IndexFromSecureValue(static_cast<uint32_t>(mid), n) >= k)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

TEST(DrawIndexTest, ScalingGivesEveryIndexAnEqualShareOfTheRange)
{
    for (int n : {2, 3, 7, 10, 26, 36, 41}) {
        const double share = 4294967296.0 / n;
        for (int k = 0; k < n; ++k) {
            const uint64_t from = FirstValueFor(k, n);
            const uint64_t to = k + 1 < n ? FirstValueFor(k + 1, n) : uint64_t(UINT32_MAX) + 1;
            EXPECT_NEAR(static_cast<double>(to - from), share, 2.0) << "n=" << n << " k=" << k;
        }
    }
}

TEST(DrawIndexTest, DrawsStayBelowN)
{
    for (int n : {1, 2, 3, 10, 41, 1000, INT_MAX}) {
        for (int i = 0; i < 2000; ++i) {
            const int index = DrawIndex(n);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, n);
            const int fallback = drawindex::FallbackIndex(n);
            ASSERT_GE(fallback, 0);
            ASSERT_LT(fallback, n);
        }
    }
}

double ChiSquare(const std::vector<int> &counts, int draws)
{
    const double expected = static_cast<double>(draws) / counts.size();
    double chi = 0;
    for (int c : counts)
        chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST(DrawIndexTest, DrawsAreRoughlyUniform)
{
    // 9 degrees of freedom: P(chi2 > 80) is about 1.6e-13.
    constexpr int n = 10;
    constexpr int draws = 100000;
    std::vector<int> secure(n), fallback(n);
    for (int i = 0; i < draws; ++i) {
        ++secure[static_cast<std::size_t>(DrawIndex(n))];
        ++fallback[static_cast<std::size_t>(drawindex::FallbackIndex(n))];
    }
    EXPECT_LT(ChiSquare(secure, draws), 80.0);
    EXPECT_LT(ChiSquare(fallback, draws), 80.0);
}

}  // namespace
