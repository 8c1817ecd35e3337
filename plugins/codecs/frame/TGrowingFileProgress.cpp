#include "TGrowingFileProgress.h"

#include "File.h"

#include <algorithm>

namespace velmor::codecs {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(50);

} // namespace

int TGrowingFileProgress::PercentOf(int64_t size, int64_t expected) {
    if (expected <= 0 || size <= 0) return 0;
    // Divided first, so that sizes near the 64-bit limit cannot overflow.
    const int64_t percent = size / expected * 100 + size % expected * 100 / expected;
    return int(std::min<int64_t>(percent, 99));
}

void TGrowingFileProgress::Turn() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast < kInterval) return;
    FLast = now;
    Percent = PercentOf(std::max<int64_t>(platform::FileSizeOf(FPath), 0), FExpected);
    if (FCall.ProgressUpdate(Percent) != 0) Cancel = true;
}

} // namespace velmor::codecs
