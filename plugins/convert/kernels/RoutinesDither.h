#pragma once
// The requantiser of the converter: rounds 32-bit-scale samples (the 16-bit value times 65536) to the grid of an
// 8- or 16-bit target after adding dither noise. Level 0 only rounds; level 1 adds high-passed rectangular noise;
// levels 2 and 3 add triangular noise and shape it, with the quantisation error, through a 16-tap error-feedback
// filter (coefficient tables 2 and 3). The state is one per library, as the converter has always kept it: one
// requantisation runs at a time, DitherInit starts each channel, and the noise generator and the level-1 memory run
// on for as long as the library is loaded (DitherReset puts everything back to its load state, for tests).
//
// Rounding is half to even and exact (long double); the noise and the shaping run in float and double, so dithered
// output is statistically, not bit for bit, that of the original. The triangular noise adds its two random numbers
// in 64 bits (a 32-bit sum wraps a quarter of the time and folds the distribution). Nothing fails: a Bits outside
// 1..32 counts as the nearest of them, a Level outside 0..3 likewise, and a Channel other than 0 as channel 1.

#include <cstdint>

namespace velmor::convert {

constexpr int kShapingTaps = 16;

struct DitherUnitState {
    const float* Coefficients;    // the table DitherInit chose (16 taps)
    float Taps[3 * kShapingTaps]; // the same taps three times in a row, read from HistoryPos
    int64_t QuantMask;            // clears the bits below the target grid
    double RoundOffset;           // (2^(32 - bits) - 1) / 2
    float NoiseAmplitude;         // one target step over 2^31, times the level's percentage
    float NoiseHistory[2][kShapingTaps];
    float ErrorHistory[2][kShapingTaps];
    int32_t HistoryPos;        // 0..31, advanced after every sample
    int32_t PrevNoise[2];      // last rounded rectangular noise (level 1)
    uint32_t RandomA, RandomB; // the noise generator's two shift registers
};

// The four shaping tables (table 0 all zeros), the byte parity table and the noise percentages by DitherInit's index.
extern const float CoefficientSets[4][kShapingTaps];
extern const uint8_t ParityTable[256];
extern const uint8_t AmplitudeTable[10];

const DitherUnitState& DitherState();
void DitherReset();

void DitherInit(int32_t Bits, int32_t Level);
// X in 32-bit scale; the result too (the caller shifts it right by 16). Mode is the level.
int64_t DitherSample(uint16_t Mode, int32_t Channel, double X);
int32_t DitherRandom();
double RectangularNoise(float Amplitude);
double TriangularNoise(float Amplitude);
// The sum of History[k] * Taps[k] over k = 0..15, from 0 upward.
double ShapingSum(const float* History, const float* Taps);
// X + RoundOffset, rounded half to even.
int64_t RoundToGrid(double X);

} // namespace velmor::convert
