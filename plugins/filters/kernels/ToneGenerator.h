#pragma once
// Periodic test tones, one value per call: sine, triangle, square and sawtooth. A base holds the format, the tone
// parameters and an optional output area and checks them; one class per waveform computes the values; the wrapper
// TToneGenerator owns the waveform generator chosen by a type number, so a caller deals with one object whatever the
// waveform. Plain C++ without Qt.
//
// Rules:
// - Time is a running sum in seconds: it starts at the phase's share of one period and grows by 1 / rate per value.
// - Sine and square peak at Gain = Volume x Amplitude; triangle and sawtooth apply the volume once more and peak at
//   Volume x Gain (a triangle at 45 % of 32767 peaks at 6635.3).
// - Every failed check answers false and sets ErrorFlag to 1 for good; nothing throws. A rate above 96000, more than
//   24 bits, a frequency of 0 or less or above half the rate, a volume outside 0..100 (a ratio), an amplitude below 0
//   or above 2^bits, a missing output area or one of no size are refused.

#include <cstdint>
#include <memory>
#include <string>

namespace velmor::filters {

class TBaseToneGenerator {
public:
    virtual ~TBaseToneGenerator() = default;

    bool SetFormat(double Rate, double Bits);
    bool SetParams(double Frequency, double Phase, double Volume, double Amplitude);
    bool SetBuffer(int32_t* Buffer, int32_t Count);

    virtual bool Prepare() = 0;
    // The value at time t; the sine goes on from t, the others stay there.
    virtual double Sample(double t) = 0;
    // The value at the current time; the time then advances by one step.
    virtual double NextSample() = 0;
    // BufferCount consecutive values, truncated toward zero, into the output area.
    virtual bool FillBuffer() = 0;
    virtual bool Finish() = 0;

    double SampleRate = 0;
    double BitsPerSample = 0;
    double Frequency = 0;
    double Phase = 0;
    double Volume = 0;
    double Amplitude = 0;
    double Gain = 0;
    int32_t* Buffer = nullptr;
    int32_t BufferCount = 0;
    int32_t ErrorFlag = 0;
};

// What the four waveforms share: the period, the running time and its step.
class TWaveToneGenerator : public TBaseToneGenerator {
public:
    bool Prepare() override;
    double NextSample() override;
    bool FillBuffer() override;
    bool Finish() override { return true; }

protected:
    virtual double valueAt(double t) const = 0;
    // The fraction of the period reached at t, as the triangle and the sawtooth take it.
    double periodFraction(double t) const;

    double period_ = 0;
    double time_ = 0;
    double step_ = 0;
    double volume_ = 0;
};

class TSineToneGenerator : public TWaveToneGenerator {
public:
    double Sample(double t) override;

protected:
    double valueAt(double t) const override;
};

class TTriangleToneGenerator : public TWaveToneGenerator {
public:
    double Sample(double t) override;

protected:
    double valueAt(double t) const override;
};

class TSquareToneGenerator : public TWaveToneGenerator {
public:
    double Sample(double t) override;

protected:
    double valueAt(double t) const override;
};

class TSawToneGenerator : public TWaveToneGenerator {
public:
    double Sample(double t) override;

protected:
    double valueAt(double t) const override;
};

// One waveform generator chosen by type (0 sine, 1 triangle, 2 square, 3 sawtooth), or none (ToneType -1).
class TToneGenerator : public TBaseToneGenerator {
public:
    TToneGenerator() = default;
    ~TToneGenerator() override;

    // Frees the current generator and makes the one of this type; false for an unknown type.
    bool SelectType(int32_t Type);
    // Hands the stored format, parameters and area to the generator and prepares it; false without one.
    bool Prepare() override;
    double Sample(double t) override;
    double NextSample() override;
    bool FillBuffer() override;
    // The generator's own answer (false without one); the generator is freed in any case.
    bool Finish() override;

    int32_t ToneType = -1;

private:
    std::unique_ptr<TBaseToneGenerator> Generator;
};

int32_t ToneTypeCount();
// The waveform's name ("正弦波", "三角波", "方波", "锯齿波"); false with an empty name for any other index.
bool ToneTypeName(int32_t Index, std::string& Name);

} // namespace velmor::filters
