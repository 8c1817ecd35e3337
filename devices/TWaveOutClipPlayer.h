#pragma once
// The clipboard's preview player on the buffered wave output. The program hands MakeWaveOutClipPlayer to the
// clipboard; a refused format or device makes Start fail, never throw.

#include "AudioWaveOut.h"
#include "ClipOutlets.h"

namespace velmor {

class TWaveOutClipPlayer : public TWaveOut, public ClipPlayer {
public:
    explicit TWaveOutClipPlayer(QObject* parent) : TWaveOut(parent) {}

    bool Start(const TWaveFormatRecord& format, int32_t device, NeedData needData,
               std::function<void()> onStopped) override;
    bool Pause() override;
    bool Resume() override;
    bool Close() override;
    bool Busy() const override { return Playing() || BuffersQueued() > 0; }
    void Release() override;

private:
    bool inStoppedNotice_ = false;
};

// Null when even the player's default format is refused.
ClipPlayer* MakeWaveOutClipPlayer(QObject* parent);

} // namespace velmor
