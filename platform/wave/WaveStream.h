#pragma once
// An open output or input stream. Prepare, unprepare and the queue checks are common; each backend moves the data.
// Every call returns a result code (WaveTypes.h), 0 on success.

#include "WaveTypes.h"

namespace velmor::platform::wave {

class WaveStream {
public:
    virtual ~WaveStream() = default;

    virtual int prepare(WaveHeader* h);
    // Refused with kStillPlaying while the device still holds the header.
    int unprepare(WaveHeader* h);
    virtual int reset() = 0;
    // Refused with kStillPlaying while headers are queued; after success the callback is never called again.
    virtual int close() = 0;
    // Bytes played (output) or captured (input) since open or the last reset.
    virtual int positionBytes(uint64_t& bytes) = 0;

protected:
    // Checks shared by write and addBuffer; marks the header queued.
    int admit(WaveHeader* h);
};

class WaveOutStream : public WaveStream {
public:
    // Queues a prepared header; headers finish in the order they were written, done once played out.
    virtual int write(WaveHeader* h) = 0;
    virtual int pause() = 0;
    virtual int restart() = 0;
};

class WaveInStream : public WaveStream {
public:
    // Queues a prepared header to be filled; returned done when full, or by stop (the one being filled) or reset.
    virtual int addBuffer(WaveHeader* h) = 0;
    virtual int start() = 0;
    virtual int stop() = 0;
};

} // namespace velmor::platform::wave
