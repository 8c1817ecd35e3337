#pragma once
// The thread that owns one open ALSA PCM. Other threads hand it commands and wait for their result, so that the PCM
// is only ever touched from this thread; finished headers are flagged under the lock and called back outside it.

#include "WaveTypes.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor::platform::wave {

class AlsaDeviceThread {
public:
    AlsaDeviceThread(snd_pcm_t* pcm, const PcmFormat& format, WaveCallback callback);
    virtual ~AlsaDeviceThread();

protected:
    // Runs command c on the device thread (through execute) and returns its result. Refused on the device thread
    // itself, where it would wait for ever.
    int command(int c);
    void startThread();
    // Ends the thread and closes the PCM: joinThread after a close command, stopThread from a destructor (the
    // derived part must stop the thread before it goes, the thread calls into it).
    void joinThread();
    void stopThread();

    virtual int execute(int c, std::vector<WaveHeader*>& done) = 0;
    // One step of moving data; true when it moved any (the thread then goes on at once).
    virtual bool step(std::vector<WaveHeader*>& done) = 0;

    static void finish(WaveHeader* h, std::vector<WaveHeader*>& done);
    // Takes lock_ ahead of the device thread, which otherwise keeps it while a fast device takes data.
    std::unique_lock<std::mutex> lockAhead();

    snd_pcm_t* pcm_;
    const PcmFormat format_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool quit_ = false;   // set by a close command
    bool closed_ = false; // the thread has ended and the PCM is closed
    std::thread::id threadId_;

private:
    std::atomic<int> contenders_{0};
    void run();

    WaveCallback callback_;
    std::mutex commandLock_; // one command at a time
    std::mutex answerLock_;
    std::condition_variable answered_;
    int pending_ = 0;
    bool answeredFlag_ = false;
    int result_ = kNoError;
    std::thread thread_;
};

} // namespace velmor::platform::wave
