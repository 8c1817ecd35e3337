/*
 * Checks that after a 4 MiB HeapReserve has finished populating, the next 2 MiB of small mallocs
 * land on pages already faulted in. It counts this thread's minor faults around the allocations.
 * The test is skipped under the address sanitizer, and when a throwaway mapping shows the kernel
 * cannot populate pages on request.
 */
#include "HeapReserve.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <vector>

namespace velmor::platform {
namespace {

long threadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

bool kernelPopulates() {
    const std::size_t size = 1 << 16;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool ok = p != MAP_FAILED && madvise(p, size, MADV_POPULATE_WRITE) == 0;
    if (p != MAP_FAILED) munmap(p, size);
    return ok;
}

TEST(HeapReserve, TheNextAllocationsFindTheirPagesFaultedIn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps no heap to reserve in";
#endif
    if (!kernelPopulates()) GTEST_SKIP() << "this kernel has no MADV_POPULATE_WRITE (Linux 5.14)";
    constexpr std::size_t kReserve = 4 << 20, kUsed = 2 << 20, kPiece = 200;
    std::vector<char*> pieces;
    pieces.reserve(kUsed / kPiece);
    {
        HeapReserve reserve(kReserve);
        // At least the reserve less 128 KiB must be under population.
        ASSERT_GE(reserve.populating(), kReserve - (128 << 10));
        reserve.wait();
        const long before = threadFaults();
        for (std::size_t used = 0; used < kUsed; used += kPiece) {
            pieces.push_back(static_cast<char*>(std::malloc(kPiece)));
            // Writing both ends of each 200-byte piece touches every page the piece spans. The
            // bound below is 2 MiB / 4096 / 10 = 51 faults.
            pieces.back()[0] = pieces.back()[kPiece - 1] = 1;
        }
        // Without the reserve each of the 512 pages is one fault.
        EXPECT_LT(threadFaults() - before, static_cast<long>(kUsed / 4096 / 10));
    }
    for (char* piece : pieces) std::free(piece);
}

} // namespace
} // namespace velmor::platform
