#pragma once
// The compressor's and the expander's arithmetic: the continuous mu-law and A-law curves with a parameter C (mu or
// A) that moves per channel - up by a step S toward the level while the signal is above the threshold, down by S
// while it is below - so the curve adapts within about one smoothing time. Samples go in and out in their own
// scale: 16-bit as signed values, 8-bit as byte - 128 (not widened); r = |x| / M with M = 32767 or 127, in extended
// precision, so the A-law curve at level 1 is exactly the identity.
//
// Per sample, in this order: |x| > T: C += S while C < L, then y = F(x, C); otherwise, while C - S > 1e-9:
// C -= S and y = F(x, C); otherwise C := S and y = x. C starts at 0 in every run, wherever the data lie.
//
// Rules: a curve that cannot be evaluated (C = 0, a result that is not finite or beyond 64 bits) passes the
// sample unchanged, so level 0 changes nothing. The A-law curves take max(C, 1): while C ramps up from 0 they start
// from the identity instead of inverting or exploding below A = 1. Results are limited to the sample range
// (-32768..32767, bytes 0..255). Shapes other than 8/16-bit mono/stereo throw std::invalid_argument when the kernel
// is made.

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velmor::filters {

enum class CompandLaw { Mu, A };
enum class CompandDirection { Compress, Expand };

// One channel's settings as the dialog's track bars give them.
struct CompandChannel {
    int level = 75;     // L: 0..255 (mu-law) or 0..100 (A-law)
    int threshold = 75; // percent of M, 0..100
    int smoothMs = 75;  // 0..100
};

struct CompandParams {
    double level = 0;      // L
    int32_t threshold = 0; // T, in the sample's own scale
    double step = 0;       // S
};

// T = threshold x M div 100; smoothing samples = ms x rate div 1000; S = L / smoothing samples, or L for none.
CompandParams compandParams(const CompandChannel& channel, int32_t maxSample, uint32_t samplesPerSec);

inline int32_t compandMaxSample(const FrameShape& shape) { return shape.eightBit() ? 127 : 32767; }

// F(x, C) of the law and direction, before truncation; nothing when it cannot be evaluated.
std::optional<long double> compandCurve(CompandLaw law, CompandDirection direction, int32_t x, int32_t maxSample,
                                        double c);

class CompandKernel {
public:
    CompandKernel(const FrameShape& shape, ChannelChoice choice, CompandLaw law, CompandDirection direction,
                  const CompandChannel& left, const CompandChannel& right, uint32_t samplesPerSec);

    // One sample of a channel through its adaptive curve; advances that channel's C.
    int32_t process(uint32_t channel, int32_t x);
    double current(uint32_t channel) const { return current_[channel]; }

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

private:
    FrameShape shape_;
    std::array<bool, 2> processed_;
    CompandLaw law_;
    CompandDirection direction_;
    int32_t max_;
    std::array<CompandParams, 2> params_;
    std::array<double, 2> current_{0, 0};
};

} // namespace velmor::filters
