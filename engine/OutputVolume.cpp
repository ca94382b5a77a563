/*
 * Keeps one process-wide volume as a dB value together with its ready-made amplitude factor, both
 * atomic, so scaling a block needs neither a lock nor a fresh power.
 */
#include "engine/OutputVolume.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace outputvolume {
namespace {
std::atomic<double> g_db{kDefaultDb};
std::atomic<double> g_factor{1.0};
}  // namespace

int ClampDb(int db)
{
    return std::clamp(db, kMinDb, kMaxDb);
}

double FactorOfDb(double db)
{
    return db == 0.0 ? 1.0 : std::pow(10.0, db / 20.0);
}

void SetDb(double db)
{
    const double held = std::clamp(db, double(kMinDb), double(kMaxDb));
    g_db.store(held, std::memory_order_relaxed);
    g_factor.store(FactorOfDb(held), std::memory_order_relaxed);
}

double Db()
{
    return g_db.load(std::memory_order_relaxed);
}

double Factor()
{
    return g_factor.load(std::memory_order_relaxed);
}

int16_t Scale(int16_t value, double factor)
{
    // Halves round away from zero: 101 at a factor of 0.5 is 50.5 and becomes 51.
    const long scaled = std::lround(double(value) * factor);
    return static_cast<int16_t>(std::clamp<long>(scaled, -32768, 32767));
}

void Apply(int16_t *values, std::size_t count)
{
    // Read once, so a SetDb on another thread cannot change the gain inside a block.
    const double factor = Factor();
    if (factor == 1.0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        values[i] = Scale(values[i], factor);
}
}  // namespace outputvolume
