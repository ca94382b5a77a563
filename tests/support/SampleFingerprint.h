#pragma once
// A fingerprint of sound or of a list of events: how many values went in and
// their FNV-1a hash, byte by byte (16-bit values little-endian), so two runs
// compare without keeping either.

#include <cstddef>
#include <cstdint>

struct SampleFingerprint {
    uint64_t count = 0;  // values added (AddValues) or rows counted by the caller
    uint64_t hash = 1469598103934665603ULL;

    void Add(const void *data, std::size_t bytes)
    {
        const auto *p = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < bytes; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ULL;
        }
    }
    void AddValues(const int16_t *values, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const auto u = static_cast<uint16_t>(values[i]);
            const unsigned char le[2] = {static_cast<unsigned char>(u & 0xff), static_cast<unsigned char>(u >> 8)};
            Add(le, 2);
        }
        count += n;
    }
};
