/*
 * Keeps one descriptor of the drive and sends cdrom ioctls on it. open first closes any descriptor
 * already held, and a closed drive answers EBADF through call, or NotReady from mode. Disc
 * addresses are read in minute-second-frame form and turned into frame counts at 75 a second, so
 * tracks and position work in frames and play converts them back. play reads the track table
 * afresh each time.
 */
#include "CdDrive.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace velmor::platform {

namespace {

// Returns 0 or the errno of the failed ioctl; a closed drive gives EBADF without a system call.
int call(int fd, unsigned long request, void* argument = nullptr) {
    if (fd < 0) return EBADF;
    return ::ioctl(fd, request, argument) < 0 ? errno : 0;
}

// E.g. 2:03.10 gives (2 * 60 + 3) * 75 + 10 = 9235 frames.
int frames(const cdrom_msf0& msf) { return (msf.minute * 60 + msf.second) * 75 + msf.frame; }

// The inverse of frames: 9235 gives minute 9235 / 4500 = 2, second 123 % 60 = 3 and frame 10.
cdrom_msf0 msf(int frame) {
    cdrom_msf0 m{};
    m.minute = static_cast<unsigned char>(frame / (60 * 75));
    m.second = static_cast<unsigned char>(frame / 75 % 60);
    m.frame = static_cast<unsigned char>(frame % 75);
    return m;
}

} // namespace

CdDrive::~CdDrive() { close(); }

// The first of the two nodes that exists wins.
std::string CdDrive::findDevice() {
    for (const char* node : {"/dev/cdrom", "/dev/sr0"})
        if (::access(node, F_OK) == 0) return node;
    return {};
}

std::string CdDrive::errorText(int error) { return std::strerror(error); }

int CdDrive::open(const std::string& device) {
    close();
    fd_ = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ < 0 ? errno : 0;
}

void CdDrive::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

CdMode CdDrive::mode() {
    if (fd_ < 0) return CdMode::NotReady;
    // CDS_NO_INFO counts as possibly ready and goes on to the subchannel query; a failed query
    // reads as Stopped.
    int status = ::ioctl(fd_, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    if (status == CDS_TRAY_OPEN) return CdMode::Open;
    if (status != CDS_DISC_OK && status != CDS_NO_INFO) return CdMode::NotReady;
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    if (call(fd_, CDROMSUBCHNL, &sub) != 0) return CdMode::Stopped;
    if (sub.cdsc_audiostatus == CDROM_AUDIO_PLAY) return CdMode::Playing;
    if (sub.cdsc_audiostatus == CDROM_AUDIO_PAUSED) return CdMode::Paused;
    return CdMode::Stopped;
}

// Reads one entry past the last track, the lead-out, so each track's length is the next start
// minus its own. E.g. starts 150 and 9235 with lead-out 20000 give (150, 9085) and (9235, 10765).
// Any failed entry gives an empty list.
std::vector<CdTrack> CdDrive::tracks() {
    std::vector<CdTrack> list;
    cdrom_tochdr header{};
    if (call(fd_, CDROMREADTOCHDR, &header) != 0) return list;
    std::vector<int> starts;
    for (int t = header.cdth_trk0; t <= header.cdth_trk1 + 1; ++t) {
        cdrom_tocentry entry{};
        entry.cdte_track = static_cast<unsigned char>(t > header.cdth_trk1 ? CDROM_LEADOUT : t);
        entry.cdte_format = CDROM_MSF;
        if (call(fd_, CDROMREADTOCENTRY, &entry) != 0) return {};
        starts.push_back(frames(entry.cdte_addr.msf));
    }
    for (size_t i = 0; i + 1 < starts.size(); ++i) list.push_back({starts[i], starts[i + 1] - starts[i]});
    return list;
}

bool CdDrive::position(int& track, int& frameInTrack) {
    cdrom_subchnl sub{};
    sub.cdsc_format = CDROM_MSF;
    if (call(fd_, CDROMSUBCHNL, &sub) != 0) return false;
    // The track number and the address relative to that track's start.
    track = sub.cdsc_trk;
    frameInTrack = frames(sub.cdsc_reladdr.msf);
    return true;
}

int CdDrive::play(int track, int frameInTrack) {
    auto list = tracks();
    if (track < 1 || track > int(list.size())) return EINVAL;
    cdrom_msf range{};
    // Plays from the given frame of the track through the last frame before the lead-out, that is,
    // to the end of the disc; track is 1-based.
    cdrom_msf0 from = msf(list[size_t(track - 1)].startFrame + frameInTrack);
    cdrom_msf0 to = msf(list.back().startFrame + list.back().frames - 1);
    range.cdmsf_min0 = from.minute;
    range.cdmsf_sec0 = from.second;
    range.cdmsf_frame0 = from.frame;
    range.cdmsf_min1 = to.minute;
    range.cdmsf_sec1 = to.second;
    range.cdmsf_frame1 = to.frame;
    return call(fd_, CDROMPLAYMSF, &range);
}

int CdDrive::pause() { return call(fd_, CDROMPAUSE); }
int CdDrive::resume() { return call(fd_, CDROMRESUME); }
int CdDrive::stop() { return call(fd_, CDROMSTOP); }
int CdDrive::eject() { return call(fd_, CDROMEJECT); }
int CdDrive::closeTray() { return call(fd_, CDROMCLOSETRAY); }

} // namespace velmor::platform
