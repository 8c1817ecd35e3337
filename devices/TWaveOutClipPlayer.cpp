#include "TWaveOutClipPlayer.h"

namespace velmor {

bool TWaveOutClipPlayer::Start(const TWaveFormatRecord& format, int32_t device, NeedData needData,
                               std::function<void()> onStopped) {
    OnNeedData = std::move(needData);
    OnStopped = [this, onStopped = std::move(onStopped)](TWaveOut*) {
        // The owner may release the player from here: it must then go only once this notice is done with it.
        inStoppedNotice_ = true;
        if (onStopped) onStopped();
    };
    OnBufferChange = [](TWaveOut*) {};
    try {
        SetFormat(format.Channels == 2, int32_t(format.SamplesPerSec), int32_t(format.BitsPerSample));
        SetDeviceID(device);
        Open();
        Play();
    } catch (const EWaveOut&) { return false; }
    return true;
}

bool TWaveOutClipPlayer::Pause() {
    try {
        TWaveOut::Pause();
    } catch (const EWaveOut&) { return false; }
    return true;
}

bool TWaveOutClipPlayer::Resume() {
    try {
        TWaveOut::Resume();
    } catch (const EWaveOut&) { return false; }
    return true;
}

bool TWaveOutClipPlayer::Close() {
    try {
        TWaveOut::Close();
    } catch (const EWaveOut&) { return false; }
    return true;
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
