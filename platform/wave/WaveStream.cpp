/*
 * Keeps the header flag rules every stream shares: prepare, unprepare and admit check and change
 * Flags, and admit runs before write or addBuffer queues a header.
 */
#include "WaveStream.h"

namespace velmor::platform::wave {

int WaveStream::prepare(WaveHeader* h) {
    if (!h) return kInvalidParam;
    if (h->Flags.load() & kHeaderPrepared) return kNoError;
    if (!h->Data && h->BufferLength) return kInvalidParam;
    h->Flags.fetch_or(kHeaderPrepared);
    return kNoError;
}

int WaveStream::unprepare(WaveHeader* h) {
    if (!h) return kInvalidParam;
    if (h->Flags.load() & kHeaderInQueue) return kStillPlaying;
    h->Flags.fetch_and(~uint32_t(kHeaderPrepared));
    return kNoError;
}

int WaveStream::admit(WaveHeader* h) {
    if (!h) return kInvalidParam;
    const uint32_t f = h->Flags.load();
    if (!(f & kHeaderPrepared)) return kUnprepared;
    if (f & kHeaderInQueue) return kStillPlaying;
    // A reused header starts empty: BytesRecorded goes to 0 and Done is cleared while Prepared
    // stays.
    h->BytesRecorded = 0;
    h->Flags.store((f & ~uint32_t(kHeaderDone)) | kHeaderInQueue);
    return kNoError;
}

} // namespace velmor::platform::wave
