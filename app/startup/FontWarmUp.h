#pragma once
// Reads the fonts' set-up ahead of the first text on a thread of its own: fontconfig's configuration (about 6 ms of
// XML and cache files) from the start, then Qt's font database (about 2 ms) once the application object exists. Qt
// finds both made and uses them. Font engines and glyphs are not made here: they stay on the thread that made them,
// and making them held the database's lock against the window.
//
// fontconfig sets itself up without a lock: a second thread asking for it meanwhile reads it all once more and leaks
// part of one copy. So no text may be laid out before waitForConfiguration().

#include <future>
#include <thread>

namespace velmor {

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp() { join(); }

    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void applicationMade();
    void waitForConfiguration();
    // Waits for the thread, which skips the database when the application object never came. Before the
    // application object goes.
    void join();

private:
    std::promise<bool> application_;
    bool applicationTold_ = false;
    std::future<void> configured_;
    std::jthread thread_;
};

} // namespace velmor
