#pragma once
// A private PulseAudio daemon for tests: its own runtime folder, a null sink "vsink" as default sink and its monitor
// as default source. Started and stopped by the test itself; clients of this process reach it through PULSE_SERVER.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace velmor::wavetest {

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

// A recording through the daemon may lose a period on a busy machine; that loss is the server's, so a round that
// differs is tried again, three rounds at most. round(differing, why) records once and counts the samples that did
// not come back as played, saying how in why; a fatal failure ends the rounds.
template <class Round> void expectBitExactWithinThreeRounds(Round round) {
    size_t differing = 0;
    std::string why;
    for (int i = 0; i < 3; ++i) {
        differing = 0;
        round(differing, why);
        if (::testing::Test::HasFatalFailure() || differing == 0) break;
    }
    EXPECT_EQ(differing, 0u) << why;
}

} // namespace velmor::wavetest
