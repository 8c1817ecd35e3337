#pragma once
// The CD drive as the recording dialog's player uses it, so tests can script a disc: the machine's drive through
// the platform layer, or a fake. Errors are errno numbers with their texts.

#include "CdDrive.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmor {

class CdPlayer {
public:
    virtual ~CdPlayer() = default;
    // Whether the machine has a drive at all.
    virtual bool Present() = 0;
    // 0, or an error number with its text.
    virtual int Open(QString& errorText) = 0;
    virtual void Close() = 0;
    virtual platform::CdMode Mode() = 0;
    virtual std::vector<platform::CdTrack> Tracks() = 0;
    virtual bool Position(int& track, int& frameInTrack) = 0;
    virtual int Play(int track) = 0;
    virtual int Pause() = 0;
    virtual int Stop() = 0;
    virtual int Eject() = 0;
    virtual int CloseTray() = 0;

    static std::unique_ptr<CdPlayer> real();
};

} // namespace velmor
