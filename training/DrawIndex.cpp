// DrawIndex: secure source first, standard generator when it fails.
//
// 1. One std::random_device per thread, made on first use; making it or
//    drawing from it may throw, which switches to the fall-back for that draw.
// 2. The scaling of step 2 in DrawIndex.h; the clamp keeps r = 2^32 - 1 below n.

#include "training/DrawIndex.h"

#include <chrono>
#include <memory>
#include <random>

namespace {
std::random_device *SecureSource()
{
    thread_local std::unique_ptr<std::random_device> source;
    thread_local bool failed = false;
    if (!source && !failed) {
        try {
            source = std::make_unique<std::random_device>();
        } catch (...) {
            failed = true;
        }
    }
    return source.get();
}
}  // namespace

namespace drawindex {
int IndexFromSecureValue(uint32_t r, int n)
{
    if (n <= 0)
        return 0;
    const double scaled = static_cast<double>(r) / 4294967295.0 * static_cast<double>(n);
    int index = static_cast<int>(scaled);
    if (index >= n)
        index = n - 1;
    if (index < 0)
        index = 0;
    return index;
}

int FallbackIndex(int n)
{
    if (n <= 0)
        return 0;
    thread_local std::mt19937 generator(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return static_cast<int>(generator() % static_cast<uint32_t>(n));
}
}  // namespace drawindex

int DrawIndex(int n)
{
    if (n <= 0)
        return 0;
    if (std::random_device *source = SecureSource()) {
        try {
            return drawindex::IndexFromSecureValue(static_cast<uint32_t>((*source)()), n);
        } catch (...) {
        }
    }
    return drawindex::FallbackIndex(n);
}
