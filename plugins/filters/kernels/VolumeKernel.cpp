/*
 * Scales 16-bit or 8-bit samples by a gain per channel. The constructor first tabulates the rule's
 * result for every input of each processed channel. For 16-bit data it then tries single- and then
 * double-precision vector arithmetic against those tables, keeps the first that matches every
 * input and drops the tables. run scales agreeing 16-bit data as one flat run of interleaved
 * samples. 8-bit data keeps its tables, as does 16-bit data that neither arithmetic reproduces,
 * and runTable applies them channel by channel.
 */
#include "VolumeKernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMOR_VOLUME_AVX2 1
#endif

namespace velmor::filters {

namespace {

// This is every 16-bit input, so the tables and the agreement check cover the full sample range.
constexpr uint32_t kAllInputs = 65536;

using Lanes = VolumeKernel::Lanes;

// One sample the way a vector lane computes it: product, NaN to 0, limits, truncation. Scalar float and double
// arithmetic on x86-64 is the same SSE arithmetic, so this and the vector loop agree bit for bit.
template <typename F> int16_t scaled(int32_t x, F gain) {
    const F p = F(x) * gain;
    // A NaN product gives 0, as the ordered-compare mask does in the vector loops.
    if (p != p) return 0;
    const F limit = F(kSampleLimit);
    // Limiting before the int32_t conversion keeps it in range; the conversion truncates toward
    // zero, as the cvtt instructions do.
    return int16_t(int32_t(p < -limit ? -limit : p > limit ? limit : p));
}

void scaleOne(uint8_t* sample, uint32_t lane, VolumeKernel::Arithmetic arithmetic, const Lanes& lanes) {
    // lane is the sample's index parity: even samples belong to the left channel, odd ones to the
    // right.
    if (!lanes.processed[lane]) return;
    const int32_t x = readSample16(sample);
    writeSample16(sample, arithmetic == VolumeKernel::Arithmetic::Single ? scaled(x, lanes.single[lane])
                                                                         : scaled(x, lanes.dbl[lane]));
}

#if defined(__SSE2__)

__m128i keepMask(const Lanes& lanes) {
    // All-ones marks the 16-bit lanes whose channel is not processed; the final blend keeps the
    // old sample there.
    const short even = lanes.processed[0] ? 0 : -1, odd = lanes.processed[1] ? 0 : -1;
    return _mm_setr_epi16(even, odd, even, odd, even, odd, even, odd);
}

__m128 limitedSingle(__m128 p) {
    // cmpord gives all-ones except on NaN lanes, so the and turns NaN into 0 before max and min
    // limit the value.
    p = _mm_and_ps(p, _mm_cmpord_ps(p, p));
    return _mm_min_ps(_mm_max_ps(p, _mm_set1_ps(-float(kSampleLimit))), _mm_set1_ps(float(kSampleLimit)));
}

__m128d limitedDouble(__m128d p) {
    p = _mm_and_pd(p, _mm_cmpord_pd(p, p));
    return _mm_min_pd(_mm_max_pd(p, _mm_set1_pd(-double(kSampleLimit))), _mm_set1_pd(double(kSampleLimit)));
}

// Four 32-bit samples times the gains in double precision, truncated into the four 32-bit lanes.
__m128i productDouble(__m128i x, __m128d gains) {
    const __m128i low = _mm_cvttpd_epi32(limitedDouble(_mm_mul_pd(_mm_cvtepi32_pd(x), gains)));
    // The shuffle swaps the 64-bit halves so this conversion takes samples 2 and 3. Both results
    // land in low halves, and unpacklo joins them in order. gains hold (left, right), matching
    // samples 0,1 and 2,3.
    const __m128i high = _mm_cvttpd_epi32(
        limitedDouble(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2))), gains)));
    return _mm_unpacklo_epi64(low, high);
}

#if defined(VELMOR_VOLUME_AVX2)

// Eight 16-bit samples times the gains, limited and truncated into eight 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i productSingleAvx2(__m128i v, __m256 gains) {
    __m256 p = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(v)), gains);
    p = _mm256_and_ps(p, _mm256_cmp_ps(p, p, _CMP_ORD_Q));
    p = _mm256_min_ps(_mm256_max_ps(p, _mm256_set1_ps(-float(kSampleLimit))), _mm256_set1_ps(float(kSampleLimit)));
    return _mm256_cvttps_epi32(p);
}

// The single-precision loop sixteen samples at a time where the processor has AVX2: the same products, limits and
// truncations lane for lane, so the results are those of the eight-wide loop.
__attribute__((target("avx2"))) uint32_t scaleSingleAvx2(uint8_t* samples, uint32_t count, const Lanes& lanes) {
    const short even = lanes.processed[0] ? 0 : -1, odd = lanes.processed[1] ? 0 : -1;
    const __m256i keep =
        _mm256_setr_epi16(even, odd, even, odd, even, odd, even, odd, even, odd, even, odd, even, odd, even, odd);
    const __m256 gains = _mm256_setr_ps(lanes.single[0], lanes.single[1], lanes.single[0], lanes.single[1],
                                        lanes.single[0], lanes.single[1], lanes.single[0], lanes.single[1]);
    // Whole blocks of 16 keep the count even, so the code after this block still finds left
    // samples at even indices.
    const uint32_t whole = count & ~15u;
    for (uint32_t i = 0; i < whole; i += 16) {
        auto* at = reinterpret_cast<__m256i*>(samples + 2 * size_t(i));
        const __m256i v = _mm256_loadu_si256(at);
        // packs works within 128-bit halves: the permute puts the four quarters back in order.
        const __m256i packed = _mm256_packs_epi32(productSingleAvx2(_mm256_castsi256_si128(v), gains),
                                                  productSingleAvx2(_mm256_extracti128_si256(v, 1), gains));
        // packs leaves the quarters as a0-3, b0-3, a4-7, b4-7; selecting quarters 0, 2, 1, 3 gives
        // a0-7 then b0-7.
        const __m256i result = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_andnot_si256(keep, result), _mm256_and_si256(keep, v)));
    }
    return whole;
}

// This is evaluated once at static initialization; the double arithmetic never takes the AVX2
// path.
const bool hasAvx2 = __builtin_cpu_supports("avx2");

#endif

// Returns how many samples were done (a multiple of eight); the caller does the rest one by one.
uint32_t scaleVector(uint8_t* samples, uint32_t count, VolumeKernel::Arithmetic arithmetic, const Lanes& lanes) {
    uint32_t done = 0;
#if defined(VELMOR_VOLUME_AVX2)
    if (hasAvx2 && arithmetic == VolumeKernel::Arithmetic::Single) done = scaleSingleAvx2(samples, count, lanes);
#endif
    samples += 2 * size_t(done);
    count -= done;
    const __m128i keep = keepMask(lanes);
    const __m128 single = _mm_setr_ps(lanes.single[0], lanes.single[1], lanes.single[0], lanes.single[1]);
    const __m128d dbl = _mm_setr_pd(lanes.dbl[0], lanes.dbl[1]);
    // done is a multiple of 16 and whole a multiple of 8, so the samples left for scaleOne begin
    // at an even index.
    const uint32_t whole = count & ~7u;
    for (uint32_t i = 0; i < whole; i += 8) {
        auto* at = reinterpret_cast<__m128i*>(samples + 2 * size_t(i));
        const __m128i v = _mm_loadu_si128(at);
        // Unpacking a sample with itself and then shifting right 16 arithmetically sign-extends it
        // into 32 bits.
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
        __m128i result;
        if (arithmetic == VolumeKernel::Arithmetic::Single)
            result = _mm_packs_epi32(_mm_cvttps_epi32(limitedSingle(_mm_mul_ps(_mm_cvtepi32_ps(low), single))),
                                     _mm_cvttps_epi32(limitedSingle(_mm_mul_ps(_mm_cvtepi32_ps(high), single))));
        else
            result = _mm_packs_epi32(productDouble(low, dbl), productDouble(high, dbl));
        _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(keep, result), _mm_and_si128(keep, v)));
    }
    return done + whole;
}

#else

uint32_t scaleVector(uint8_t*, uint32_t, VolumeKernel::Arithmetic, const Lanes&) { return 0; }

#endif

void scaleSamples(uint8_t* samples, uint32_t count, VolumeKernel::Arithmetic arithmetic, const Lanes& lanes) {
    // Fewer than eight samples skip the vector loop. Otherwise the scalar loop starts where the
    // vector loop stopped, at a multiple of eight, so i & 1 is still the lane.
    for (uint32_t i = count < 8 ? 0 : scaleVector(samples, count, arithmetic, lanes); i < count; ++i)
        scaleOne(samples + 2 * size_t(i), i & 1, arithmetic, lanes);
}

} // namespace

VolumeKernel::VolumeKernel(const FrameShape& shape, ChannelChoice choice, long double leftGain, long double rightGain)
    : shape_(shape), processed_(processedChannels(shape, choice)) {
    requireSupported(shape);
    const std::array<long double, 2> gains = {leftGain, rightGain};
    for (int ch = 0; ch < 2; ++ch) {
        if (!processed_[ch]) continue;
        singleGain_[ch] = float(gains[ch]);
        doubleGain_[ch] = double(gains[ch]);
        auto& table = table_[ch];
        if (shape.eightBit()) {
            table.resize(256);
            for (int b = 0; b < 256; ++b) table[b] = volumeByte(uint8_t(b), gains[ch]);
        } else {
            table.resize(kAllInputs);
            // The table is indexed by the sample's bit pattern, so -1 sits at 65535.
            for (int x = -32768; x <= 32767; ++x) table[uint16_t(x)] = int16_t(volumeSample16(x, gains[ch]));
        }
    }
    if (shape.eightBit()) return;
    const bool stereo = shape.channels == 2;
    // In mono every sample belongs to channel 0, so both lanes take channel 0's gain and flag.
    lanes_ = {{singleGain_[0], singleGain_[stereo]},
              {doubleGain_[0], doubleGain_[stereo]},
              {processed_[0], processed_[stereo]}};
    for (Arithmetic candidate : {Arithmetic::Single, Arithmetic::Double})
        if (agreesWithRule(candidate)) {
            arithmetic_ = candidate;
            // The tables are dropped only after a candidate matched them; if neither candidate
            // agrees they stay for runTable.
            table_ = {};
            return;
        }
}

// Every input through both the vector loop and the one-by-one path, against the rule's table.
bool VolumeKernel::agreesWithRule(Arithmetic arithmetic) {
    std::vector<uint8_t> all(2 * kAllInputs);
    for (int ch = 0; ch < 2; ++ch) {
        if (!processed_[ch]) continue;
        // Both lanes carry this channel's gain, so the channel is checked alone whatever its
        // position.
        const Lanes lanes{{singleGain_[ch], singleGain_[ch]}, {doubleGain_[ch], doubleGain_[ch]}, {true, true}};
        // Samples run 0..65535 by bit pattern, that is 0..32767 then -32768..-1, and each is
        // compared with table[x].
        for (uint32_t x = 0; x < kAllInputs; ++x) writeSample16(&all[2 * x], int16_t(uint16_t(x)));
        scaleSamples(all.data(), kAllInputs, arithmetic, lanes);
        const std::vector<int16_t>& table = table_[ch];
        for (uint32_t x = 0; x < kAllInputs; ++x) {
            uint8_t one[2];
            writeSample16(one, int16_t(uint16_t(x)));
            scaleOne(one, 0, arithmetic, lanes);
            // Both the vector result and the one-by-one result must match; the first mismatch
            // rejects the candidate.
            if (readSample16(&all[2 * x]) != table[x] || readSample16(one) != table[x]) return false;
        }
    }
    return true;
}

void VolumeKernel::run(uint8_t* frames, uint32_t count, uint32_t /*offset*/) {
    if (arithmetic_ == Arithmetic::Table) {
        runTable(frames, count);
        return;
    }
    // Samples interleave channel by channel, so count frames are count x channels samples, and
    // index parity picks the lane.
    scaleSamples(frames, count * shape_.channels, arithmetic_, lanes_);
}

void VolumeKernel::runTable(uint8_t* frames, uint32_t count) {
    for (uint32_t ch = 0; ch < shape_.channels; ++ch) {
        if (!processed_[ch]) continue;
        const int16_t* table = table_[ch].data();
        // For 8-bit data the table is indexed by the raw byte and holds the new byte.
        if (shape_.eightBit())
            forChannelSamples(frames, count, shape_, ch,
                              [table](uint8_t* s, uint32_t) { s[0] = uint8_t(table[s[0]]); });
        else
            forChannelSamples(frames, count, shape_, ch,
                              [table](uint8_t* s, uint32_t) { writeSample16(s, table[uint16_t(s[0] | s[1] << 8)]); });
    }
}

} // namespace velmor::filters
