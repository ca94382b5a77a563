#pragma once
// Drawing a uniformly distributed index, for lessons, QSO lines and callsigns.
//
// 1. A 32-bit value r comes from the system's secure source (std::random_device).
// 2. The index is floor(r / (2^32 - 1) * n) in double precision, limited to n - 1.
// 3. If the secure source fails, the standard generator (std::mt19937, seeded
//    once from the clock) gives a value and the index is that value mod n.
// The result always lies in 0..n-1; for n <= 0 it is 0 (callers must not
// index an empty pool).

#include <cstdint>

int DrawIndex(int n);

namespace drawindex {
// Step 2 on its own: the index that a secure value r maps to.
int IndexFromSecureValue(uint32_t r, int n);
// Step 3 on its own: the fall-back draw.
int FallbackIndex(int n);
}  // namespace drawindex
