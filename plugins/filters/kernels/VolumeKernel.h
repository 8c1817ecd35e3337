#pragma once
// The volume effect's arithmetic: each processed sample times its channel's gain (a fraction, 1 = unchanged),
// truncated toward zero and limited to -32767..32767; 8-bit samples go through the 16-bit scale. Any gain works:
// 0 silences, large gains clip, a NaN gain silences.
//
// The per-sample rule multiplies in long double, which no vector unit does. A 16-bit kernel therefore picks, when it
// is made, the cheapest arithmetic that gives the rule's answer for every one of the 65536 inputs under its gains:
// single precision (exact for the usual percentages), double precision, or, where neither does, a table of the rule
// indexed by the 16-bit pattern. The first two run eight samples at a time (single precision sixteen where the
// processor has AVX2) at memory speed; the table costs a look-up per sample. 8-bit samples always use a 256-entry
// table, which stays in the first-level cache.

#include "FrameShape.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmor::filters {

inline int32_t volumeSample16(int32_t x, long double gain) {
    return truncLimited(x * gain, -kSampleLimit, kSampleLimit);
}
inline uint8_t volumeByte(uint8_t b, long double gain) { return narrowToByte(volumeSample16(widenByte(b), gain)); }

class VolumeKernel {
public:
    enum class Arithmetic { Single, Double, Table };

    VolumeKernel(const FrameShape& shape, ChannelChoice choice, long double leftGain, long double rightGain);

    void operator()(uint8_t* frame, uint32_t offset) { run(frame, 1, offset); }
    void run(uint8_t* frames, uint32_t count, uint32_t offset);

    // What 16-bit runs compute with (8-bit runs always take the table).
    Arithmetic arithmetic() const { return arithmetic_; }

    // What a 16-bit run does to the samples of even and odd index (left and right of a stereo frame; a mono run gives
    // both the same).
    struct Lanes {
        std::array<float, 2> single;
        std::array<double, 2> dbl;
        std::array<bool, 2> processed;
    };

private:
    bool agreesWithRule(Arithmetic arithmetic);
    void runTable(uint8_t* frames, uint32_t count);

    FrameShape shape_;
    std::array<bool, 2> processed_;
    Arithmetic arithmetic_ = Arithmetic::Table;
    // Per processed channel, the new sample for every old one: indexed by the byte, or by the 16-bit pattern.
    std::array<std::vector<int16_t>, 2> table_;
    std::array<float, 2> singleGain_{};
    std::array<double, 2> doubleGain_{};
    Lanes lanes_{};
};

} // namespace velmor::filters
