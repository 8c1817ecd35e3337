/*
 * Holds the converter's single dither state in a file-local variable that every routine reads and
 * changes. DitherInit chooses the shaping table and noise amplitude and works out the rounding
 * mask and offset. DitherSample then rounds each sample by its mode and takes all its noise from
 * DitherRandom's two shift registers. DitherReset restores the state loadState built.
 */
#include "RoutinesDither.h"

#include "Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmor::convert {

const float CoefficientSets[4][kShapingTaps] = {
    {},
    {0.85018295f, 0.290895969f, -0.0502186604f, -0.235454559f, -0.583627284f, -0.670389771f, -0.385668606f,
     -0.152186632f, -0.0257754307f, 0.141192958f, 0.223988488f, 0.15401727f, 0.0521616116f, -0.00282237818f,
     -0.0304279458f, -0.0310978089f},
    {1.78827596f, 0.955082119f, -0.184476271f, -0.441981256f, -0.884040534f, -1.42218912f, -1.02037561f, -0.348617554f,
     -0.114902303f, 0.124988995f, 0.380658865f, 0.318834901f, 0.10486839f, -0.0310536176f, -0.0645052493f,
     -0.0293919835f},
    {2.89072132f, 2.68932819f, 0.210833594f, -0.983850718f, -1.11047828f, -2.18954086f, -2.36498022f, -0.954841316f,
     -0.239240572f, -0.138652354f, 0.435878426f, 0.659032583f, 0.24361816f, -0.00235974952f, 0.0184416659f,
     0.0172294602f},
};

namespace {

// The load state has zero histories and taps, table 0 (all zeros), and both registers seeded with
// 1.
DitherUnitState loadState() {
    DitherUnitState s{};
    s.Coefficients = CoefficientSets[0];
    s.RandomA = 1;
    s.RandomB = 1;
    return s;
}

DitherUnitState state = loadState();

} // namespace

const uint8_t AmplitudeTable[10] = {92, 92, 88, 84, 81, 78, 74, 67, 0, 0};

// Entry i is 1 when i has an odd number of one bits.
const uint8_t ParityTable[256] = {
#define VELMOR_P2(n) n, n ^ 1, n ^ 1, n
#define VELMOR_P4(n) VELMOR_P2(n), VELMOR_P2(n ^ 1), VELMOR_P2(n ^ 1), VELMOR_P2(n)
#define VELMOR_P6(n) VELMOR_P4(n), VELMOR_P4(n ^ 1), VELMOR_P4(n ^ 1), VELMOR_P4(n)
    VELMOR_P6(0), VELMOR_P6(1), VELMOR_P6(1), VELMOR_P6(0)
#undef VELMOR_P6
#undef VELMOR_P4
#undef VELMOR_P2
};

const DitherUnitState& DitherState() { return state; }

void DitherReset() { state = loadState(); }

void DitherInit(int32_t Bits, int32_t Level) {
    Level = std::clamp(Level, 0, 3);
    // The level lowers the index. 16 bits at level 2 give 16 - 11 - 2 = 3, which reads
    // AmplitudeTable[3]. 8 bits at level 0 give -3, which falls back to index 0.
    int32_t idx = Bits - 11 - Level;
    if (idx < 0 || idx > 9) idx = 0;
    std::memset(state.NoiseHistory, 0, sizeof state.NoiseHistory);
    std::memset(state.ErrorHistory, 0, sizeof state.ErrorHistory);
    state.Coefficients = CoefficientSets[Level];
    // With three copies, a 16-tap window starting at any HistoryPos from 0 to 31 ends by index 46,
    // inside the 48 floats, and Taps[p + k] equals Coefficients[(p + k) % 16].
    for (int copy = 0; copy < 3; ++copy)
        std::copy(state.Coefficients, state.Coefficients + kShapingTaps, state.Taps + copy * kShapingTaps);
    const int32_t bits = std::clamp(Bits, 1, 32);
    // For 16 bits the mask is -1 << 16, which clears the low 16 bits, and RoundOffset is (65536 -
    // 1) / 2 = 32767.5. For 32 bits the mask is -1 and the offset is 0.
    state.QuantMask = int64_t(-1) << (32 - bits);
    state.RoundOffset = double((std::ldexp(1.0L, 32 - bits) - 1) * 0.5L);
    state.NoiseAmplitude = float(AmplitudeTable[idx] * 0.01L / std::ldexp(1.0L, bits));
    state.HistoryPos = 0;
}

int32_t DitherRandom() {
    const uint32_t a = state.RandomA, b = state.RandomB;
    // A shifts right and takes a parity from the parity table as its new bit 31. B shifts left and
    // takes one as its new bit 0.
    state.RandomA = (uint32_t(ParityTable[a & 0xF5]) << 31) | (a >> 1);
    state.RandomB = (b << 1) | ParityTable[(b >> 25) & 0x63];
    return int32_t(state.RandomA ^ state.RandomB);
}

double RectangularNoise(float Amplitude) { return double(DitherRandom()) * double(Amplitude); }

double TriangularNoise(float Amplitude) {
    const int64_t first = DitherRandom();
    const int64_t second = DitherRandom();
    return double(first + second) * double(Amplitude);
}

double ShapingSum(const float* History, const float* Taps) {
    double sum = 0.0;
    for (int k = 0; k < kShapingTaps; ++k) sum = sum + double(History[k]) * double(Taps[k]);
    return sum;
}

int64_t RoundToGrid(double X) { return RoundHalfEven((long double)X + (long double)state.RoundOffset); }

int64_t DitherSample(uint16_t Mode, int32_t Channel, double X) {
    const int ch = Channel != 0 ? 1 : 0;
    // The write slot runs 15, 14 and on down to 0 while the tap window moves up by one. A value
    // written j calls ago therefore meets coefficient j - 1, so the newest value gets
    // Coefficients[0]. Calls for either channel advance the position.
    const int w = 15 - (state.HistoryPos % kShapingTaps);
    int64_t y;
    if (Mode == 0) {
        y = RoundToGrid(X);
    } else if (Mode == 1) {
        const double r = RectangularNoise(state.NoiseAmplitude);
        // This is the difference from the channel's previous noise value. What is kept for next
        // time is this noise rounded to an integer.
        const double d = r - state.PrevNoise[ch];
        state.PrevNoise[ch] = int32_t(RoundHalfEven(r));
        y = RoundToGrid(X + d) & state.QuantMask;
    } else {
        const float* taps = state.Taps + state.HistoryPos;
        const double t = TriangularNoise(state.NoiseAmplitude);
        const double v = t - ShapingSum(state.NoiseHistory[ch], taps);
        // The shaped noise is stored after its sum. The error stored below is X + v minus the
        // output, so both feed back into later samples.
        state.NoiseHistory[ch][w] = float(v);
        X = X + v;
        y = RoundToGrid(X + ShapingSum(state.ErrorHistory[ch], taps)) & state.QuantMask;
        state.ErrorHistory[ch][w] = float(X - double(y));
    }
    // The position wraps after 31, and 32 is a multiple of 16, so the write slot and the tap
    // window stay in step.
    state.HistoryPos = state.HistoryPos >= 31 ? 0 : state.HistoryPos + 1;
    return y;
}

} // namespace velmor::convert
