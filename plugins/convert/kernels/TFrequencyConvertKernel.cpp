#include "TFrequencyConvertKernel.h"

#include "Rounding.h"
#include "RoutinesInterpolate.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>

namespace velmor::convert {

namespace {

constexpr int32_t kBlockBytes = 4000;
constexpr int32_t kMaxRate = 128000;
constexpr int32_t kMinRate = 20;
// A phase table is kept only while it stays small: at most this many phases, and weights in all.
constexpr int64_t kMaxTablePhases = 8192;
constexpr int64_t kMaxTableWeights = int64_t(1) << 20;

double ratio(int32_t inRate, int32_t outRate) { return double(inRate) / double(outRate); }

// A byte count from a long double size, cut toward zero, held in 32 bits and rounded down to a multiple of 4.
int32_t wholeSamples(long double bytes) {
    int64_t v = TruncTowardZero(bytes);
    v = std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return int32_t(v & ~int64_t(3));
}

int32_t truncBytes(long double bytes) {
    return int32_t(std::clamp<int64_t>(TruncTowardZero(bytes), std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Walks the output positions of a block, (p0 + i * step) / den input samples from its first sample, in exact
// integers: q and rem are the floor and remainder, k the nearest sample and frac the position minus k, in 1/den.
// A tie goes to the sample whose index in the channel (first + k) is even, so that every output is the same
// whatever block it falls in.
class PhaseWalker {
public:
    PhaseWalker(int64_t p0, int64_t step, int64_t den, int64_t first)
        : den_(den), qStep_(step / den), rStep_(step % den), odd_(first & 1) {
        q_ = p0 / den;
        rem_ = p0 % den;
        if (rem_ < 0) {
            --q_;
            rem_ += den;
        }
        settle();
    }
    int64_t k() const { return k_; }
    int64_t frac() const { return frac_; }
    void next() {
        q_ += qStep_;
        rem_ += rStep_;
        if (rem_ >= den_) {
            rem_ -= den_;
            ++q_;
        }
        settle();
    }

private:
    // The branches repeat with the period of the rates, which predictors learn; a branch-free form measured slower.
    void settle() {
        if (2 * rem_ > den_ || (2 * rem_ == den_ && ((q_ + odd_) & 1))) {
            k_ = q_ + 1;
            frac_ = rem_ - den_;
        } else {
            k_ = q_;
            frac_ = rem_;
        }
    }

    int64_t den_, qStep_, rStep_, odd_;
    int64_t q_ = 0, rem_ = 0, k_ = 0, frac_ = 0;
};

// What a continuous block needs, checked: its outputs and the position of its first output, -lead / OutRate
// input samples from the block's first sample.
struct ContinuousBlock {
    int64_t outputs = 0;
    int64_t lead = 0;
    int64_t windowFrom = 0, windowTo = 0; // the samples of InBuffer the windows cover
};

// Sample numbers up to 2^40 (99 days at 128 kHz) keep every product below 2^63.
constexpr int64_t kMaxFirstSample = int64_t(1) << 40;

// Checks the block (rates, place, sizes, the window of n nodes with `half` of them before the position) and
// computes its outputs; false when it cannot run.
bool planContinuous(const TFCBaseKernel& k, int32_t offset, int32_t count, int64_t first, int32_t n, int32_t half,
                    ContinuousBlock& block) {
    const int64_t in = k.InRate, out = k.OutRate;
    if (in <= 0 || out <= 0 || first < 0 || first > kMaxFirstSample || offset < 0 || count < 0) return false;
    if (!k.OutBuffer || k.OutSize < 0) return false;
    const int64_t firstOutput = first * out / in;
    block.outputs = (first + count / 4) * out / in - firstOutput;
    block.lead = first * out - firstOutput * in;
    if (block.outputs * 4 > k.OutSize) return false;
    if (block.outputs == 0 || n <= 0) return true;
    if (!k.InBuffer) return false;
    const int64_t start = offset / 4;
    const int64_t kFirst = RoundHalfEvenDiv(first * out - block.lead, out) - first;
    const int64_t kLast = RoundHalfEvenDiv(first * out - block.lead + (block.outputs - 1) * in, out) - first;
    block.windowFrom = start + kFirst - half;
    block.windowTo = start + kLast - half + n;
    return block.windowFrom >= 0 && block.windowTo <= int64_t(k.InSize / 4);
}

// Where a block's outputs fall in the cycle of phases: output i is output (first + i) % size of the cycle, whose
// positions are counted from sample `origin` relative to the block (the cycle's start, at or before the first
// output).
struct CycleStart {
    int64_t first, origin;
};

// The outputs of a block from the phase table: output i sums the n samples from base + k against the weights of
// its phase, in the formula's order. N > 0 fixes n at compile time (no loop left to run), 0 leaves it to n.
template <int N, bool Nearest, typename Sample>
void fromTable(const Sample* base, const double* table, int32_t n, const int32_t* nearest, const int32_t* weights,
               int64_t cycle, int64_t advance, CycleStart at, int64_t outputs, int32_t* out) {
    const int32_t taps = N > 0 ? N : n;
    int64_t j = at.first;
    const Sample* origin = base + at.origin;
    for (int64_t i = 0; i < outputs; ++i) {
        const Sample* v = origin + nearest[j];
        const double* w = table + weights[j];
        double sum = 0.0;
#pragma GCC unroll 16
        for (int32_t t = 0; t < taps; ++t) sum = sum + double(v[t]) * w[t];
        out[i] = int32_t(uint32_t(Nearest ? RoundSumToNearest(sum) : RoundSum(sum)));
        if (++j == cycle) {
            j = 0;
            origin += advance;
        }
    }
}

template <bool Nearest, typename Sample>
void fromTable(const Sample* base, const double* table, int32_t n, const int32_t* nearest, const int32_t* weights,
               int64_t cycle, int64_t advance, CycleStart at, int64_t outputs, int32_t* out) {
    switch (n) { // the default and the usual choices of the dialog's quality control
    case 4:
        return fromTable<4, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    case 6:
        return fromTable<6, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    case 8:
        return fromTable<8, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    case 10:
        return fromTable<10, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    case 16:
        return fromTable<16, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    default:
        return fromTable<0, Nearest>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    }
}

template <typename Sample>
void fromTable(const Sample* base, const double* table, int32_t n, const int32_t* nearest, const int32_t* weights,
               int64_t cycle, int64_t advance, CycleStart at, int64_t outputs, int32_t* out) {
    if (roundsToNearest())
        fromTable<true>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
    else
        fromTable<false>(base, table, n, nearest, weights, cycle, advance, at, outputs, out);
}

} // namespace

// ---- base

bool TFCBaseKernel::SetRates(int32_t inRate, int32_t outRate) {
    if (inRate > kMaxRate || outRate > kMaxRate) {
        ErrorCode = 1;
        return false;
    }
    if (inRate < kMinRate || outRate < kMinRate) {
        ErrorCode = 2;
        return false;
    }
    InRate = inRate;
    OutRate = outRate;
    return true;
}

bool TFCBaseKernel::SetBuffers(int32_t* inBuffer, int32_t inSize, int32_t* outBuffer, int32_t outSize) {
    if (!inBuffer || !outBuffer) {
        ErrorCode = 3;
        return false;
    }
    if (inSize <= 0 || outSize <= 0) {
        ErrorCode = 4;
        return false;
    }
    InBuffer = inBuffer;
    InSize = inSize;
    OutBuffer = outBuffer;
    OutSize = outSize;
    return true;
}

bool TFCBaseKernel::SetParams(const TFCKernelParams& params) {
    Param = params.Param;
    Param2 = params.Param2;
    return true;
}

// ---- direct pickup

bool TDirectPickupKernel::Prepare() { return true; }

bool TDirectPickupKernel::GetParamRange(TFCParamRange& range) {
    range = {0, 0};
    return true;
}

bool TDirectPickupKernel::ComputeSizes(int32_t& InBytes, int32_t& OutBytes) {
    const double r = ratio(InRate, OutRate);
    if (InBytes == 0 && OutBytes == 0) {
        InBytes = kBlockBytes;
        OutBytes = wholeSamples(kBlockBytes / (long double)r);
    } else if (OutBytes == 0) {
        OutBytes = wholeSamples(InBytes / (long double)r);
    } else {
        InBytes = wholeSamples(OutBytes * (long double)r);
    }
    return true;
}

bool TDirectPickupKernel::Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) {
    BlockStart = uint32_t(Offset / 4);
    int32_t count = Count, made = 0;
    ComputeSizes(count, made);
    BlockCount = uint32_t(count);
    if (made > OutSize) return false;
    const double r = ratio(InRate, OutRate);
    const int32_t* block = InBuffer + BlockStart;
    for (int32_t i = 0; i < made / 4; ++i) OutBuffer[i] = block[RoundHalfEven(i * (long double)r)];
    BlockUsed = BlockCount;
    BlockMade = uint32_t(made);
    Used = count;
    Made = made;
    return true;
}

bool TDirectPickupKernel::Done() { return true; }

bool TDirectPickupKernel::processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used,
                                            int32_t& made) {
    ContinuousBlock block;
    if (!planContinuous(*this, offset, count, first, 1, 0, block)) return false;
    BlockStart = uint32_t(offset / 4);
    BlockCount = uint32_t(count);
    const int32_t* block0 = InBuffer + BlockStart;
    PhaseWalker walk(-block.lead, InRate, OutRate, first);
    for (int64_t i = 0; i < block.outputs; ++i, walk.next()) OutBuffer[i] = block0[walk.k()];
    BlockUsed = BlockCount;
    BlockMade = uint32_t(block.outputs * 4);
    used = count;
    made = int32_t(BlockMade);
    return true;
}

// ---- Lagrange interpolation

bool TLAGInterpolationKernel::Prepare() {
    table_.clear();
    samples_.clear();
    cycleNearest_.clear();
    cycleWeights_.clear();
    tableIn_ = tableOut_ = tableN_ = 0;
    const int32_t n = Param;
    if (n <= 0 || InRate <= 0 || OutRate <= 0) return true;
    const int64_t g = std::gcd(int64_t(InRate), int64_t(OutRate));
    const int64_t phases = OutRate / g + 1;
    if (phases > kMaxTablePhases || phases * n > kMaxTableWeights) return true; // the formula serves
    try {
        table_.resize(size_t(phases * n));
        samples_.resize(size_t(std::max(InSize, 0) / 4));
        const size_t cycle = size_t(2 * (OutRate / g));
        cycleNearest_.resize(cycle);
        cycleWeights_.resize(cycle);
    } catch (const std::bad_alloc&) {
        table_.clear(); // the formula serves
        return true;
    }
    step_ = g;
    rowOffset_ = (OutRate / g) / 2;
    const int32_t half = n / 2;
    const double tIn = 1.0 / InRate;
    const double span = double(OutRate) * double(InRate);
    for (int64_t row = 0; row < phases; ++row) {
        const int64_t frac = (row - rowOffset_) * g;
        LagrangeWeights(n, tIn, double(frac + int64_t(half) * OutRate) / span, &table_[size_t(row * n)]);
    }
    // A cycle spans OutRate / g outputs and InRate / g samples, twice that when InRate / g is odd, so that every
    // cycle starts at an even sample and breaks its ties alike.
    const int64_t in = InRate / g, out = OutRate / g;
    const int64_t cycle = in % 2 ? 2 * out : out;
    cycleAdvance_ = in % 2 ? 2 * in : in;
    PhaseWalker walk(0, in, out, 0);
    for (int64_t j = 0; j < cycle; ++j, walk.next()) {
        cycleNearest_[size_t(j)] = int32_t(walk.k());
        cycleWeights_[size_t(j)] = int32_t((walk.frac() + rowOffset_) * n);
    }
    tableIn_ = InRate;
    tableOut_ = OutRate;
    tableN_ = n;
    return true;
}

bool TLAGInterpolationKernel::hasPhaseTable() const {
    return !table_.empty() && tableIn_ == InRate && tableOut_ == OutRate && tableN_ == Param;
}

bool TLAGInterpolationKernel::GetParamRange(TFCParamRange& range) {
    range = {99, 10};
    return true;
}

bool TLAGInterpolationKernel::ComputeSizes(int32_t& InBytes, int32_t& OutBytes) {
    const double r = ratio(InRate, OutRate);
    if (InBytes < kBlockBytes) {
        InBytes = kBlockBytes;
        OutBytes = wholeSamples(kBlockBytes / (long double)r);
        return true;
    }
    if (OutBytes == 0) {
        OutBytes = wholeSamples(InBytes / (long double)r);
        return true;
    }
    InBytes = truncBytes(OutBytes * (long double)r);
    return InBytes >= kBlockBytes;
}

bool TLAGInterpolationKernel::Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) {
    BlockStart = uint32_t(Offset / 4);
    const double tIn = 1.0 / InRate;
    const double tOut = 1.0 / OutRate;
    const int32_t half = Param / 2;
    int32_t count = Count, made = 0;
    ComputeSizes(count, made);
    BlockCount = uint32_t(count);
    if (made > OutSize) return false;
    const double r = ratio(InRate, OutRate);
    double pos = 0.0, t = 0.0;
    const int32_t* base = InBuffer + int64_t(BlockStart) - half;
    for (int32_t i = 0; i < made / 4; ++i) {
        const int64_t k = RoundHalfEven(pos);
        const double x = t - double(k - half) * tIn;
        OutBuffer[i] = int32_t(uint32_t(LagrangeInterpolate(base + k, Param, tIn, x)));
        pos = pos + r;
        t = t + tOut;
    }
    BlockUsed = BlockCount;
    BlockMade = uint32_t(made);
    Used = count;
    Made = made;
    return true;
}

bool TLAGInterpolationKernel::Done() { return true; }

bool TLAGInterpolationKernel::processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used,
                                                int32_t& made) {
    const int32_t n = Param, half = n / 2;
    ContinuousBlock block;
    if (!planContinuous(*this, offset, count, first, n, half, block)) return false;
    BlockStart = uint32_t(offset / 4);
    BlockCount = uint32_t(count);
    int32_t* out = OutBuffer;
    if (n <= 0) {
        std::fill(out, out + block.outputs, 0);
    } else if (hasPhaseTable()) {
        const int64_t cycle = (InRate / step_) % 2 ? 2 * (OutRate / step_) : OutRate / step_;
        const int64_t firstOutput = first * OutRate / InRate;
        const int64_t cycles = firstOutput / cycle;
        const CycleStart at{firstOutput - cycles * cycle, cycles * cycleAdvance_ - first};
        const int64_t start = int64_t(BlockStart) - half;
        const int32_t* nearest = cycleNearest_.data();
        const int32_t* weights = cycleWeights_.data();
        if (int64_t(samples_.size()) >= block.windowTo) {
            std::copy(InBuffer + block.windowFrom, InBuffer + block.windowTo, samples_.begin() + block.windowFrom);
            fromTable(samples_.data() + start, table_.data(), n, nearest, weights, cycle, cycleAdvance_, at,
                      block.outputs, out);
        } else {
            fromTable(InBuffer + start, table_.data(), n, nearest, weights, cycle, cycleAdvance_, at, block.outputs,
                      out);
        }
    } else {
        const int32_t* base = InBuffer + int64_t(BlockStart) - half;
        const double tIn = 1.0 / InRate;
        const double span = double(OutRate) * double(InRate);
        PhaseWalker walk(-block.lead, InRate, OutRate, first);
        for (int64_t i = 0; i < block.outputs; ++i, walk.next()) {
            const double x = double(walk.frac() + int64_t(half) * OutRate) / span;
            out[i] = int32_t(uint32_t(LagrangeInterpolate(base + walk.k(), n, tIn, x)));
        }
    }
    BlockUsed = BlockCount;
    BlockMade = uint32_t(block.outputs * 4);
    used = count;
    made = int32_t(BlockMade);
    return true;
}

// ---- facade

TFCKernel::~TFCKernel() { Done(); }

bool TFCKernel::SelectKernel(int32_t Index) {
    Done();
    KernelIndex = Index;
    switch (Index) {
    case 0:
        Kernel = std::make_unique<TDirectPickupKernel>();
        return true;
    case 1:
        Kernel = std::make_unique<TLAGInterpolationKernel>();
        return true;
    default:
        KernelIndex = -1;
        return false;
    }
}

bool TFCKernel::SetRates(int32_t inRate, int32_t outRate) {
    InRate = inRate;
    OutRate = outRate;
    return Kernel && Kernel->SetRates(inRate, outRate);
}

bool TFCKernel::SetParams(const TFCKernelParams& params) {
    Param = params.Param;
    Param2 = params.Param2;
    return Kernel && Kernel->SetParams(params);
}

bool TFCKernel::Prepare() {
    if (!Kernel) return false;
    Kernel->SetRates(InRate, OutRate);
    Kernel->SetBuffers(InBuffer, InSize, OutBuffer, OutSize);
    return Kernel->Prepare();
}

bool TFCKernel::GetParamRange(TFCParamRange& range) { return Kernel && Kernel->GetParamRange(range); }

bool TFCKernel::ComputeSizes(int32_t& InBytes, int32_t& OutBytes) {
    return Kernel && Kernel->ComputeSizes(InBytes, OutBytes);
}

bool TFCKernel::Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) {
    return Kernel && Kernel->Process(Offset, Count, Used, Made);
}

bool TFCKernel::processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used, int32_t& made) {
    return Kernel && Kernel->processContinuous(offset, count, first, used, made);
}

bool TFCKernel::Done() {
    if (!Kernel) return false;
    const bool done = Kernel->Done();
    if (done) Kernel.reset();
    return done;
}

// ---- unit level

int32_t KernelCount() { return 2; }

bool KernelName(int32_t Index, std::string& Name) {
    switch (Index) {
    case 0:
        Name = "直接拾取";
        return true;
    case 1:
        Name = "多点插值";
        return true;
    default:
        Name.clear();
        return false;
    }
}

} // namespace velmor::convert
