#pragma once
// Random numbers that are the same on every platform for the same seed: the
// generators are mt19937_64 (exact by the standard), and the conversions
// below use integer arithmetic and one exact scaling only.

#include <cstdint>
#include <random>

namespace seeded {

// Spreads a seed's bits, so that seeds next to each other start unrelated
// generators.
inline uint64_t SplitMix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// [0, 1) with 53 bits.
inline double Unit(std::mt19937_64 &rng)
{
    return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace seeded
