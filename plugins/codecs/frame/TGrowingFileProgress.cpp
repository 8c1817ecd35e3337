/*
 * Turns the growing size of a tool's output file into a percentage, read at most every 50 ms and
 * reported through the codec call.
 */
#include "TGrowingFileProgress.h"

#include "File.h"

#include <algorithm>

namespace velmor::codecs {

namespace {

constexpr auto kInterval = std::chrono::milliseconds(50);

} // namespace

// Example: 50 of 200 bytes gives 25, and a full or larger file gives 99.
int TGrowingFileProgress::PercentOf(int64_t size, int64_t expected) {
    if (expected <= 0 || size <= 0) return 0;
    if (size >= expected) return 99;
    // Sizes near the 64-bit limit overflow a 64-bit product.
    return int(__int128(size) * 100 / expected);
}

void TGrowingFileProgress::Turn() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast < kInterval) return;
    FLast = now;
    // A negative size from FileSizeOf counts as 0.
    Percent = PercentOf(std::max<int64_t>(platform::FileSizeOf(FPath), 0), FExpected);
    if (FCall.ProgressUpdate(Percent) != 0) Cancel = true;
}

} // namespace velmor::codecs
