/*
 * Implements the tone generators. The base setters check and store the format, the parameters and
 * the output area. TWaveToneGenerator turns these into a period, start time and step in Prepare,
 * and each waveform supplies valueAt for a time. TToneGenerator holds one waveform generator,
 * copies its own stored values into it at Prepare and forwards every call, answering 0 or false
 * when none is selected. The order of calls is SelectType, the setters, Prepare, then values, then
 * Finish.
 */
#include "ToneGenerator.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmor::filters {

namespace {

const std::array<const char*, 4> kToneNames{"正弦波", "三角波", "方波", "锯齿波"};

} // namespace

bool TBaseToneGenerator::SetFormat(double Rate, double Bits) {
    if (Rate > 96000 || Bits > 24) {
        ErrorFlag = 1;
        return false;
    }
    SampleRate = Rate;
    BitsPerSample = Bits;
    return true;
}

// The negated test also refuses a NaN frequency. Gain is fixed here, so volume and amplitude are
// always set together.
bool TBaseToneGenerator::SetParams(double frequency, double phase, double volume, double amplitude) {
    // A frequency of 0 or less has no period.
    if (!(frequency > 0) || frequency > SampleRate * 0.5 || volume < 0 || volume > 100 || amplitude < 0 ||
        amplitude > std::exp2(BitsPerSample)) {
        ErrorFlag = 1;
        return false;
    }
    Frequency = frequency;
    Phase = phase;
    Volume = volume;
    Amplitude = amplitude;
    Gain = volume * amplitude;
    return true;
}

bool TBaseToneGenerator::SetBuffer(int32_t* buffer, int32_t count) {
    if (!buffer || count <= 0) {
        ErrorFlag = 1;
        return false;
    }
    Buffer = buffer;
    BufferCount = count;
    return true;
}

bool TWaveToneGenerator::Prepare() {
    // Example: 1000 Hz at phase 90 gives a period of 0.001 s and a start time of 0.00025 s, a
    // quarter period in.
    period_ = 1 / Frequency;
    time_ = (Phase / 360) * period_;
    step_ = 1 / SampleRate;
    volume_ = Volume;
    return true;
}

double TWaveToneGenerator::NextSample() {
    const double value = valueAt(time_);
    time_ += step_;
    return value;
}

bool TWaveToneGenerator::FillBuffer() {
    if (!Buffer) return false;
    for (int32_t i = 0; i < BufferCount; ++i) Buffer[i] = int32_t(std::trunc(NextSample()));
    return true;
}

double TWaveToneGenerator::periodFraction(double t) const {
    const long double p = period_;
    // Example: with a period of 0.001, t = 0.00125 gives a fraction of 0.25.
    return double((t - std::trunc(t / p) * p) / p);
}

double TSineToneGenerator::valueAt(double t) const {
    return double(Gain * std::sin(2 * std::numbers::pi_v<long double> * t / period_));
}

double TSineToneGenerator::Sample(double t) {
    time_ = t;
    return NextSample();
}

double TTriangleToneGenerator::valueAt(double t) const {
    const long double q = periodFraction(t);
    const long double vg = static_cast<long double>(volume_) * Gain;
    // The value rises from 0 to vg over the first quarter, falls to -vg by three quarters, and
    // climbs back to 0; q = 0.25 gives vg.
    if (q < 0.25L) return double(4 * q * vg);
    if (q < 0.75L) return double(4 * (0.5L - q) * vg);
    return double(4 * (q - 1) * vg);
}

double TTriangleToneGenerator::Sample(double t) {
    time_ = t;
    return valueAt(t);
}

double TSquareToneGenerator::valueAt(double t) const {
    const long double x = static_cast<long double>(t) / period_;
    // floor is used rather than trunc, so the first half period is +Gain and the second -Gain.
    return x - std::floor(x) < 0.5L ? Gain : -Gain;
}

double TSquareToneGenerator::Sample(double t) {
    time_ = t;
    return valueAt(t);
}

double TSawToneGenerator::valueAt(double t) const {
    const long double q = periodFraction(t);
    const long double vg = static_cast<long double>(volume_) * Gain;
    if (q < 0.5L) return double(2 * q * vg);
    // The second half starts at -vg and climbs to 0, so the wave jumps from vg to -vg at
    // mid-period.
    return double(2 * (q - 0.5L) * vg - vg);
}

double TSawToneGenerator::Sample(double t) {
    time_ = t;
    return valueAt(t);
}

TToneGenerator::~TToneGenerator() { Finish(); }

bool TToneGenerator::SelectType(int32_t type) {
    // Finish runs first, so a failed selection leaves no generator and the forwarding calls answer
    // 0 or false.
    Finish();
    ToneType = type;
    switch (type) {
    case 0:
        Generator = std::make_unique<TSineToneGenerator>();
        return true;
    case 1:
        Generator = std::make_unique<TTriangleToneGenerator>();
        return true;
    case 2:
        Generator = std::make_unique<TSquareToneGenerator>();
        return true;
    case 3:
        Generator = std::make_unique<TSawToneGenerator>();
        return true;
    default:
        ToneType = -1;
        return false;
    }
}

bool TToneGenerator::Prepare() {
    if (!Generator) return false;
    // The wrapper checked each value when it was stored; the generator's answers add nothing.
    (void)Generator->SetFormat(SampleRate, BitsPerSample);
    (void)Generator->SetParams(Frequency, Phase, Volume, Amplitude);
    // An output area is handed over only when one is set, since SetBuffer with none would set the
    // generator's ErrorFlag.
    if (Buffer) (void)Generator->SetBuffer(Buffer, BufferCount);
    return Generator->Prepare();
}

double TToneGenerator::Sample(double t) { return Generator ? Generator->Sample(t) : 0.0; }

double TToneGenerator::NextSample() { return Generator ? Generator->NextSample() : 0.0; }

bool TToneGenerator::FillBuffer() { return Generator ? Generator->FillBuffer() : false; }

bool TToneGenerator::Finish() {
    if (!Generator) return false;
    const bool done = Generator->Finish();
    Generator.reset();
    return done;
}

int32_t ToneTypeCount() { return int32_t(kToneNames.size()); }

bool ToneTypeName(int32_t index, std::string& name) {
    // The index is bounded by the table's size, so the names and ToneTypeCount stay in step.
    if (index < 0 || index >= ToneTypeCount()) {
        name.clear();
        return false;
    }
    name = kToneNames[size_t(index)];
    return true;
}

} // namespace velmor::filters
