#include "HeapReserve.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace velmor::platform {

namespace {

// Below malloc's smallest mmap threshold (128 KiB), so each block comes from the heap.
constexpr std::size_t kBlock = 124 << 10;
// Small steps let the window's own mmap calls in between.
constexpr std::uintptr_t kStep = 256 << 10;

} // namespace

HeapReserve::HeapReserve(std::size_t bytes) {
    std::vector<void*> blocks;
    for (std::size_t got = 0; got < bytes; got += kBlock)
        if (void* block = std::malloc(kBlock)) blocks.push_back(block);
    fence_ = std::malloc(kBlock);
    const auto address = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    std::uintptr_t from = 0, to = 0;
    if (!blocks.empty() && fence_) {
        const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t lowest = address(*std::min_element(blocks.begin(), blocks.end()));
        from = (lowest + page - 1) & ~(page - 1);
        to = address(fence_) & ~(page - 1);
        // Only a run of heap blocks right below the fence: anything else (blocks mapped on their own, or put into
        // older free space) would have the range cover memory that is not ours to fault in.
        const bool contiguous =
            to > from && address(fence_) - lowest <= (blocks.size() + 1) * (kBlock + 64) &&
            std::all_of(blocks.begin(), blocks.end(), [&](void* b) { return address(b) < address(fence_); });
        if (!contiguous) from = to = 0;
    }
    for (void* block : blocks) std::free(block);
    if (to <= from) return;
    populating_ = to - from;
    // Upwards, the order in which malloc carves the freed run.
    thread_ = std::thread([from, to] {
        for (std::uintptr_t at = from; at < to; at += kStep)
            if (madvise(reinterpret_cast<void*>(at), std::min(kStep, to - at), MADV_POPULATE_WRITE) != 0) return;
    });
}

void HeapReserve::wait() {
    if (thread_.joinable()) thread_.join();
}

HeapReserve::~HeapReserve() {
    wait();
    std::free(fence_);
}

} // namespace velmor::platform
