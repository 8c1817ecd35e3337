#include "TWaveOutClipPlayer.h"

namespace velmor {

namespace {
// The clipboard asks yes or no: a device failure is a no.
template <typename Call> bool withoutThrow(Call call) {
    try {
        call();
    } catch (const EWaveOut&) { return false; }
    return true;
}
} // namespace

bool TWaveOutClipPlayer::Start(const TWaveFormatRecord& format, int32_t device, NeedData needData,
                               std::function<void()> onStopped) {
    OnNeedData = std::move(needData);
    OnStopped = [this, onStopped = std::move(onStopped)](TWaveOut*) {
        // The owner may release the player from here: it must then go only once this notice is done with it.
        inStoppedNotice_ = true;
        if (onStopped) onStopped();
    };
    OnBufferChange = [](TWaveOut*) {};
    return withoutThrow([&] {
        SetFormat(format.Channels == 2, int32_t(format.SamplesPerSec), int32_t(format.BitsPerSample));
        SetDeviceID(device);
        Open();
        Play();
    });
}

bool TWaveOutClipPlayer::Pause() {
    return withoutThrow([this] { TWaveOut::Pause(); });
}

bool TWaveOutClipPlayer::Resume() {
    return withoutThrow([this] { TWaveOut::Resume(); });
}

bool TWaveOutClipPlayer::Close() {
    return withoutThrow([this] { TWaveOut::Close(); });
}

void TWaveOutClipPlayer::Release() {
    if (inStoppedNotice_)
        deleteLater();
    else
        delete this;
}

ClipPlayer* MakeWaveOutClipPlayer(QObject* parent) {
    try {
        return new TWaveOutClipPlayer(parent);
    } catch (const EWaveOut&) { return nullptr; }
}

} // namespace velmor
