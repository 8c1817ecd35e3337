/*
 * Gives the recording dialog's player the machine's CD drive: DrivePlayer owns a platform::CdDrive
 * and forwards each CdPlayer call to it, and real() hands one out. Open looks the device up again
 * on each call and turns a nonzero error into its text.
 */
#include "CdPlayer.h"

namespace velmor {

namespace {

class DrivePlayer : public CdPlayer {
public:
    bool Present() override { return !platform::CdDrive::findDevice().empty(); }
    int Open(QString& errorText) override {
        int error = drive_.open(platform::CdDrive::findDevice());
        // errorText is set only on failure; on success it keeps whatever the caller passed in.
        if (error) errorText = QString::fromStdString(platform::CdDrive::errorText(error));
        return error;
    }
    void Close() override { drive_.close(); }
    platform::CdMode Mode() override { return drive_.mode(); }
    std::vector<platform::CdTrack> Tracks() override { return drive_.tracks(); }
    bool Position(int& track, int& frame) override { return drive_.position(track, frame); }
    int Play(int track) override {
        // A paused disc resumes where it stopped, so the track asked for is ignored then.
        if (drive_.mode() == platform::CdMode::Paused) return drive_.resume();
        return drive_.play(track);
    }
    int Pause() override { return drive_.pause(); }
    int Stop() override { return drive_.stop(); }
    int Eject() override { return drive_.eject(); }
    int CloseTray() override { return drive_.closeTray(); }

private:
    platform::CdDrive drive_;
};

} // namespace

std::unique_ptr<CdPlayer> CdPlayer::real() { return std::make_unique<DrivePlayer>(); }

} // namespace velmor
