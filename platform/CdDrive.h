#pragma once
// The machine's CD drive for playing audio CDs, on the Linux cdrom ioctls: the state of the disc and tray, the
// track table, play, pause, stop, track steps, eject and closing the tray. Opening never blocks on a missing disc
// (O_NONBLOCK). Errors come back as errno numbers; errorText gives their text.

#include <string>
#include <vector>

namespace velmor::platform {

enum class CdMode { NotReady, Open, Stopped, Playing, Paused };

struct CdTrack {
    int startFrame = 0; // 75 frames a second
    int frames = 0;
};

class CdDrive {
public:
    ~CdDrive();

    // The drive's device node when the machine has one ("/dev/cdrom", "/dev/sr0"); empty otherwise.
    static std::string findDevice();
    static std::string errorText(int error);

    // 0, or the errno of the failed open.
    int open(const std::string& device);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    CdMode mode();
    // The audio tracks of the disc in the drive; empty without one.
    std::vector<CdTrack> tracks();
    // The track playing or paused (1-based) and the frame within it; 0 when stopped.
    bool position(int& track, int& frameInTrack);

    // Each returns 0 or an errno.
    int play(int track, int frameInTrack = 0);
    int pause();
    int resume();
    int stop();
    int eject();
    int closeTray();

private:
    int fd_ = -1;
};

} // namespace velmor::platform
