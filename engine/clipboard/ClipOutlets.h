#pragma once
// What a clip needs from the layers above the engine, handed in by the program: a wave-output player for the preview
// and a painter of the clip's thumbnail. Either maker may be empty: then a preview fails as a refused device does,
// and the clip keeps no thumbnail.

#include "VelmorPlugInCommon.h"

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace velmor {

class TInternalClipboard;

// A buffered wave-output player that pulls the clip's bytes until they run out.
class ClipPlayer {
public:
    // Fills buffer (capacity bytes) and returns the bytes filled; 0 = no more data.
    using NeedData = std::function<int32_t(char* buffer, int32_t capacity)>;

    virtual ~ClipPlayer() = default;
    // Opens the device with the clip's format and starts playing; false when the device refuses. onStopped runs
    // once playing has ended by itself; the player may be released from there.
    virtual bool Start(const TWaveFormatRecord& format, int32_t device, NeedData needData,
                       std::function<void()> onStopped) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    // Closes the device; false when the device would not close.
    virtual bool Close() = 0;
    // True while buffers are with the device: a player that sent nothing will never call onStopped.
    virtual bool Busy() const = 0;
    // Frees the player, also from inside its own onStopped.
    virtual void Release() = 0;
};

// Draws a clip's wave in small.
class ClipThumbnail {
public:
    virtual ~ClipThumbnail() = default;
    virtual void SetSize(int32_t height, int32_t width) = 0;
    // False when there is nothing to draw: no data, no size, a format it cannot show, an unreadable clip file.
    virtual bool Draw(const TInternalClipboard& clip) = 0;
    virtual void Clear() = 0;
};

struct ClipOutlets {
    std::function<ClipPlayer*(QObject* parent)> makePlayer;
    std::function<std::unique_ptr<ClipThumbnail>()> makeThumbnail;
};

} // namespace velmor
