#pragma once
// A machine without a CD drive, for the recording dialog's CD group in the layout test and the screenshots. Header
// only.

#include "CdPlayer.h"

namespace velmor::recorddialogtest {

struct NoCdDrive : CdPlayer {
    bool Present() override { return false; }
    int Open(QString& errorText) override {
        errorText = "No medium found";
        return 123; // ENOMEDIUM
    }
    void Close() override {}
    platform::CdMode Mode() override { return platform::CdMode::NotReady; }
    std::vector<platform::CdTrack> Tracks() override { return {}; }
    bool Position(int&, int&) override { return false; }
    int Play(int) override { return 123; }
    int Pause() override { return 123; }
    int Stop() override { return 123; }
    int Eject() override { return 123; }
    int CloseTray() override { return 123; }
};

} // namespace velmor::recorddialogtest
