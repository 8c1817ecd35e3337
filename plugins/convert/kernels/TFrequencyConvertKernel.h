#pragma once
// The resampling kernels of the converter: a kernel turns a block of 32-bit samples of one channel at the old rate
// into 32-bit samples at the new rate, in buffers its caller owns. Two kernels exist, nearest-sample pickup (index 0)
// and Lagrange interpolation over Param points (index 1), and the facade TFCKernel owns one of them chosen by index.
// Sizes and offsets are bytes of 32-bit samples and every computed size is a multiple of 4. Round goes half to
// even, Trunc toward zero; the ratio r = InRate / OutRate is a double and size arithmetic runs in long double.
//
// Two ways to convert a block:
// - Process, as the converter always had it: every block restarts at phase 0 and yields Trunc(Count / r) samples,
//   the Lagrange kernel converting at least 1000 samples. Blocks of a channel therefore jump in phase and come out
//   short wherever the rates do not divide evenly.
// - processContinuous: the block says where in its channel it begins (sample S), which fixes its phase exactly:
//   output n of the channel lies at input position n * InRate / OutRate whatever the block sizes (a tie between two
//   samples going to the even-numbered one), block [S, S + C) makes the outputs floor(S * OutRate / InRate) up to
//   floor((S + C) * OutRate / InRate) - 1, and a channel of T samples yields exactly floor(T * OutRate / InRate),
//   the last block only real ones. A block at phase 0 (S * OutRate a multiple of InRate) gets the output positions
//   and the count of Process. The Lagrange kernel keeps, from Prepare, a table of weights per phase where the phases
//   repeat often enough (every 160 outputs from 44.1 to 48 kHz); its results equal the formula's bit for bit.
//
// Failures: SetRates and SetBuffers answer False and set ErrorCode (1 rate above 128000, 2 rate below 20, 3 missing
// buffer, 4 size of 0 or less); Process answers False, touching nothing, when the output would not fit OutSize;
// processContinuous also when S is negative or beyond 2^40 or a window would leave InBuffer. Process reads whatever
// lies around the block (the caller keeps Param / 2 samples before and Param - Param / 2 behind it readable);
// processContinuous checks: its first output may lie up to InRate / OutRate samples before the block. Nothing
// throws, and nothing allocates after Prepare.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmor::convert {

struct TFCKernelParams {
    int32_t Param;
    int32_t Param2;
};

struct TFCParamRange {
    int32_t Max;
    int32_t Default;
};

class TFCBaseKernel {
public:
    virtual ~TFCBaseKernel() = default;

    // The check that the last failed SetRates or SetBuffers reached.
    int32_t ErrorCode = 0;
    int32_t InRate = 0;
    int32_t OutRate = 0;
    int32_t* InBuffer = nullptr;
    int32_t* OutBuffer = nullptr;
    int32_t InSize = 0;
    int32_t OutSize = 0;
    // During Process: the block's first sample in InBuffer, and its requested, consumed and made bytes.
    uint32_t BlockStart = 0;
    uint32_t BlockCount = 0;
    uint32_t BlockUsed = 0;
    uint32_t BlockMade = 0;
    int32_t Param = 0;
    int32_t Param2 = 0; // kept, never used

    bool SetRates(int32_t inRate, int32_t outRate);
    bool SetBuffers(int32_t* inBuffer, int32_t inSize, int32_t* outBuffer, int32_t outSize);
    bool SetParams(const TFCKernelParams& params);

    virtual bool Prepare() = 0;
    virtual bool GetParamRange(TFCParamRange& range) = 0;
    virtual bool ComputeSizes(int32_t& InBytes, int32_t& OutBytes) = 0;
    virtual bool Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) = 0;
    virtual bool Done() = 0;

    // Converts the count bytes that begin offset bytes into InBuffer, sample `first` of the channel and on, into
    // the outputs whose positions the block owns, from the start of OutBuffer; sets used and made (bytes). A count
    // that is not a whole number of samples drops the part sample.
    virtual bool processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used, int32_t& made) = 0;
};

class TDirectPickupKernel : public TFCBaseKernel {
public:
    bool Prepare() override;
    bool GetParamRange(TFCParamRange& range) override;
    bool ComputeSizes(int32_t& InBytes, int32_t& OutBytes) override;
    bool Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) override;
    bool Done() override;
    bool processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used, int32_t& made) override;
};

class TLAGInterpolationKernel : public TFCBaseKernel {
public:
    bool Prepare() override;
    bool GetParamRange(TFCParamRange& range) override;
    bool ComputeSizes(int32_t& InBytes, int32_t& OutBytes) override;
    bool Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) override;
    bool Done() override;
    bool processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used, int32_t& made) override;

    // Whether Prepare built a phase table that fits the current rates and Param.
    bool hasPhaseTable() const;

private:
    // Weights of every phase (Param of them a phase), for the rates tableIn_, tableOut_ and Param tableN_; phase f
    // (output position minus its nearest input sample, in 1/OutRate) is row f / step_ + rowOffset_, step_ being the
    // rates' greatest common divisor.
    std::vector<double> table_;
    int32_t tableIn_ = 0, tableOut_ = 0, tableN_ = 0;
    // The input as doubles, converted once per block instead of once per weight (sized in Prepare to InSize).
    std::vector<double> samples_;
    // One cycle of output positions from an even input sample on: for output j of the cycle, its nearest sample and
    // the start of its weights in table_; the next cycle begins cycleAdvance_ input samples on.
    std::vector<int32_t> cycleNearest_, cycleWeights_;
    int64_t cycleAdvance_ = 0;
    int64_t step_ = 1, rowOffset_ = 0;
};

class TFCKernel : public TFCBaseKernel {
public:
    TFCKernel() = default;
    ~TFCKernel() override;
    TFCKernel(const TFCKernel&) = delete;
    TFCKernel& operator=(const TFCKernel&) = delete;

    std::unique_ptr<TFCBaseKernel> Kernel;
    int32_t KernelIndex = -1;

    bool SelectKernel(int32_t Index);
    // Store in the facade and forward to the kernel; False without one.
    bool SetRates(int32_t inRate, int32_t outRate);
    bool SetParams(const TFCKernelParams& params);

    bool Prepare() override;
    bool GetParamRange(TFCParamRange& range) override;
    bool ComputeSizes(int32_t& InBytes, int32_t& OutBytes) override;
    bool Process(int32_t Offset, int32_t Count, int32_t& Used, int32_t& Made) override;
    bool Done() override;
    bool processContinuous(int32_t offset, int32_t count, int64_t first, int32_t& used, int32_t& made) override;
};

// The number of kernels, and the display name of the one at Index ("直接拾取", "多点插值"); any other index empties
// Name and answers False.
int32_t KernelCount();
bool KernelName(int32_t Index, std::string& Name);

} // namespace velmor::convert
