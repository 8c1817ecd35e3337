#pragma once
// Reads fontconfig's configuration on a thread of its own. The first text a start lays out waits for it (about 6 ms
// of XML and cache files); begun before the application object, it is ready by then. Qt finds the configuration made
// and uses it.

#include <thread>

namespace velmor {

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread thread_;
};

} // namespace velmor
