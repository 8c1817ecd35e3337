/*
 * Per-sample compressor and expander built on mu-law and A-law curves. compandParams turns each
 * channel's track-bar settings into a threshold, a level and a ramp step. compandCurve evaluates
 * the curve for the current parameter and returns nothing when it cannot be evaluated. The kernel
 * keeps one running parameter per channel: process ramps it and calls the curve, and run walks the
 * chosen channels' samples through process.
 */
#include "CompandKernel.h"

#include <cmath>

namespace velmor::filters {

namespace {

// Delphi's float exceptions as explicit checks: what is not finite, or does not fit a 64-bit Trunc, fails.
std::optional<long double> finite(long double v) {
    // 2^63 is the first magnitude a signed 64-bit integer cannot hold.
    if (!std::isfinite(v) || std::fabs(v) >= 9223372036854775808.0L) return std::nullopt;
    return v;
}

int signOf(int32_t x) { return (x > 0) - (x < 0); }

} // namespace

CompandParams compandParams(const CompandChannel& channel, int32_t maxSample, uint32_t samplesPerSec) {
    CompandParams p;
    p.level = channel.level;
    // 64-bit products avoid overflow. Example with threshold 75 and M 32767: 75 x 32767 = 2457525,
    // div 100 = 24575. At 75 ms and 44100 Hz, smoothing is 3307500 div 1000 = 3307 samples, so S =
    // 75 / 3307, about 0.0227.
    p.threshold = int32_t(int64_t(channel.threshold) * maxSample / 100);
    const int64_t smoothSamples = int64_t(channel.smoothMs) * samplesPerSec / 1000;
    p.step = smoothSamples == 0 ? p.level : p.level / double(smoothSamples);
    return p;
}

std::optional<long double> compandCurve(CompandLaw law, CompandDirection direction, int32_t x, int32_t maxSample,
                                        double c) {
    const long double m = maxSample;
    const long double r = std::fabs(static_cast<long double>(x)) / m;
    const long double sign = signOf(x);
    const long double cl = c;
    // mu = 0 divides by ln(1 + 0) = 0, and A = 0 takes ln 0: as in the original, the sample passes.
    if (cl == 0) return std::nullopt;
    if (law == CompandLaw::Mu) {
        const long double ln1c = std::log(1 + cl);
        if (direction == CompandDirection::Compress) return finite(sign * m * std::log(1 + cl * r) / ln1c);
        return finite(sign * m * (std::exp(r * ln1c) - 1) / cl);
    }
    // A below 1 is taken as 1. Then k = 1, and the compress branch gives m x r for r <= 1, so the
    // curve is the identity.
    const long double a = cl < 1 ? 1.0L : cl;
    const long double k = 1 + std::log(a);
    if (direction == CompandDirection::Compress) {
        if (r <= 1 / a) return finite(sign * m * (a * r) / k);
        return finite(sign * m * (1 + std::log(a * r)) / k);
    }
    // The expand breakpoint 1 / k is where the compress curve reaches r = 1 / A, so each branch
    // inverts the matching compress branch.
    if (r <= 1 / k) return finite(sign * m * k * r / a);
    return finite(sign * m * std::exp(r * k - 1) / a);
}

CompandKernel::CompandKernel(const FrameShape& shape, ChannelChoice choice, CompandLaw law, CompandDirection direction,
                             const CompandChannel& left, const CompandChannel& right, uint32_t samplesPerSec)
    : shape_(shape), processed_(processedChannels(shape, choice)), law_(law), direction_(direction),
      max_(compandMaxSample(shape)) {
    requireSupported(shape);
    params_[0] = compandParams(left, max_, samplesPerSec);
    params_[1] = compandParams(right, max_, samplesPerSec);
}

int32_t CompandKernel::process(uint32_t channel, int32_t x) {
    const CompandParams& p = params_[channel];
    double& c = current_[channel];
    std::optional<long double> y;
    // Above the threshold, C climbs by S until it reaches L. Below it, C falls by S and the curve
    // keeps applying while C stays above the 1e-9 margin. Once the margin is reached, C is reset
    // to S and the sample passes untouched.
    if (std::abs(x) > p.threshold) {
        if (c < p.level) c += p.step;
        y = compandCurve(law_, direction_, x, max_, c);
    } else if (c - p.step > 0.000000001) {
        c -= p.step;
        y = compandCurve(law_, direction_, x, max_, c);
    } else {
        c = p.step;
        return x;
    }
    if (!y) return x;
    const long double t = std::trunc(*y);
    // The lower limit is one below -M, so the range is -32768..32767 for 16-bit and -128..127 for
    // 8-bit, which maps back to bytes 0..255.
    const long double lo = -max_ - 1, hi = max_;
    return int32_t(t < lo ? lo : t > hi ? hi : t);
}

void CompandKernel::run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch, [this, ch](uint8_t* s, uint32_t) {
                // 8-bit samples are centred by subtracting 128 and then shifted back. The
                // 127-based range keeps the result within a byte.
                s[0] = uint8_t(process(ch, int32_t(s[0]) - 128) + 128);
            });
        else
            forChannelSamples(frames, count, shape_, ch,
                              [this, ch](uint8_t* s, uint32_t) { writeSample16(s, process(ch, readSample16(s))); });
    }
}

} // namespace velmor::filters
