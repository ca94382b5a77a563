#pragma once
// The one volume of everything the program plays: the lesson and every
// sender, band conditions, Instant Recognition and the pileup (through the
// sound-card output), the sidetone and the error beep.
//
// 1. The volume is in dB of full scale, -40 to 0; 0 dB (the default) leaves
//    every sample exactly as synthesised, bit for bit.
// 2. It is one value for the whole process, set by the window's Volume box
//    or the command line's --volume and read on any thread (the sound
//    card's callbacks included).
// 3. The sound-card output scales each finished buffer (after band
//    conditions, before the WAV recording and the device), so a recording
//    holds what was heard; the sidetone and the beep take the factor into
//    their own synthesis.
// 4. Scaling rounds to the nearest sample value: -6.02 dB (a factor of
//    0.500035) halves every value to within two.

#include <cstddef>
#include <cstdint>

namespace outputvolume {
inline constexpr int kMinDb = -40;
inline constexpr int kMaxDb = 0;
inline constexpr int kDefaultDb = 0;

// A volume brought into kMinDb..kMaxDb.
int ClampDb(int db);
// The amplitude factor of a volume: 10^(dB / 20), exactly 1 at 0 dB.
double FactorOfDb(double db);

void SetDb(double db);
double Db();
double Factor();

// Scales the values by Factor(); at 0 dB they are not touched.
void Apply(int16_t *values, std::size_t count);
// One value scaled and rounded, held to the 16-bit range.
int16_t Scale(int16_t value, double factor);
}  // namespace outputvolume
