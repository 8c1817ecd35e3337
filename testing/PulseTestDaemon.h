#pragma once
// A private PulseAudio daemon for tests: its own runtime folder, a null sink "vsink" as default sink and its monitor
// as default source. Started and stopped by the test itself; clients of this process reach it through PULSE_SERVER.

#include <string>
#include <sys/types.h>

namespace wavetest {

class PulseTestDaemon {
public:
    PulseTestDaemon() = default;
    ~PulseTestDaemon(); // stops the daemon; its folder goes unless it failed to start (the log stays)
    PulseTestDaemon(const PulseTestDaemon&) = delete;
    PulseTestDaemon& operator=(const PulseTestDaemon&) = delete;

    // False, with why() telling the reason, when the daemon is not installed or does not come up.
    bool start();
    void stop();
    const std::string& why() const { return why_; }
    const std::string& log() const { return logFile_; }

private:
    pid_t pid_ = -1;
    std::string folder_, logFile_, why_;
    bool keepFolder_ = false;
};

} // namespace wavetest
