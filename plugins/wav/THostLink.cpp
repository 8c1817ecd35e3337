/*
 * Wraps the record's host-service and progress callbacks for one call. service passes the record's
 * context and reports a nonzero result as a refusal, while progress discards results the caller
 * does not ask for; either callback may be null. The memory, block-read and notify methods each
 * fill a record and hand it to service. The progress display follows ProgressBegin, then any
 * number of ProgressUpdate calls, then ProgressEnd; progressShown_ makes the hide happen once, in
 * ProgressEnd or else in the destructor.
 */
#include "THostLink.h"

namespace wavio {

THostLink::THostLink(const THostPluginInterfaceRecord& rec)
    : progressProc_(rec.ProgressCallback), hostProc_(rec.HostCallback), context_(rec.Context) {}

THostLink::~THostLink() {
    if (progressShown_) progress(pcHide, nullptr);
}

int32_t THostLink::service(int32_t code, void*& data, int32_t size) {
    // Without a host callback every service answers 1, which the callers read as failure.
    if (!hostProc_) return 1;
    int32_t result = 0;
    // data is passed by address so the host can write a pointer back, as hsGetMem does.
    hostProc_(context_, code, &data, &size, &result);
    return result;
}

void THostLink::progress(int32_t command, void* data, int32_t* result) {
    if (!progressProc_) return;
    int32_t unused = 0;
    progressProc_(command, data, 0, result ? result : &unused);
}

bool THostLink::AllocateHostMemory(void*& block, int64_t size) {
    block = nullptr;
    if (size < 0 || size > INT32_MAX) return false;
    void* data = nullptr;
    // A refusal, or a null block for a nonzero size, fails; size 0 may succeed with null.
    if (service(hsGetMem, data, static_cast<int32_t>(size)) != 0 || (size > 0 && !data)) return false;
    block = data;
    return true;
}

// Clears block in every case, so a second call does nothing.
void THostLink::FreeHostMemory(void*& block) {
    if (block) service(hsFreeMem, block, 0);
    block = nullptr;
}

bool THostLink::ReadHostBlock(int32_t waveIndex, uint32_t position, void* buffer) {
    TWaveBlockRecord rec{};
    rec.WaveIndex = waveIndex;
    rec.Position = position;
    rec.Buffer = buffer;
    void* data = &rec;
    return service(hsReadBlock, data, sizeof(rec)) == 0;
}

void THostLink::NotifyFileExtraInformation(int32_t waveIndex, const std::string& text) {
    TNotifyFileExtraInformationRecord rec{};
    rec.WaveIndex = waveIndex;
    rec.Text = text;
    void* data = &rec;
    service(hsNotifyFileExtraInformation, data, sizeof(rec));
}

void THostLink::ProgressBegin(int32_t min, int32_t max, const char* caption) {
    TProgressDlgShowRecord show{};
    show.Min = min;
    show.Max = max;
    show.Caption = caption;
    progress(pcShow, &show);
    progress(pcReset, nullptr);
    progressShown_ = true;
    progressMax_ = max;
}

bool THostLink::ProgressUpdate(int64_t done, int64_t total) {
    // Rounds half up: done 1 of 3 gives (100 + 1) / 3 = 33, done 1 of 8 gives 104 / 8 = 13; total
    // 0 shows 100.
    int32_t percent = total > 0 ? static_cast<int32_t>((done * 100 + total / 2) / total) : 100;
    progress(pcSetPosition, &percent);
    // With no progress window nothing can cancel, so the caller always continues.
    if (!progressProc_) return true;
    int32_t state = psRunning;
    // Each state query follows one message pump, so the window stays responsive while paused; the
    // loop ends only on a state other than psPaused.
    do {
        void* none = nullptr;
        service(hsProcessMessages, none, 0);
        progress(pcGetState, nullptr, &state);
    } while (state == psPaused);
    return state != psCancelled;
}

void THostLink::ProgressEnd() {
    if (!progressShown_) return;
    // The bar is set to the max passed to ProgressBegin before it is hidden.
    progress(pcSetPosition, &progressMax_);
    progress(pcHide, nullptr);
    progressShown_ = false;
}

} // namespace wavio
