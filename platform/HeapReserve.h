#pragma once
// Faults in, in one batch on a thread of its own, the heap pages a start is about to fill. On virtual machines a page
// fault costs about 13 us where a batched populate costs about 1 us a page, and building the main window touches some
// thousand fresh heap pages one at a time. The reserve is heap memory freed below a fence block, so malloc serves the
// next allocations from it. malloc's tunables stay untouched: setting any of them would freeze its dynamic mmap
// threshold for the rest of the run. What the start leaves of the reserve stays free heap memory.

#include <cstddef>
#include <thread>

namespace velmor::platform {

class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    // Waits for the thread; the fence goes back to the heap.
    ~HeapReserve();

    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    // Returns once the pages are in, for a caller that must know.
    void wait();

    // The bytes handed to the thread to fault in; 0 when the heap did not lay the blocks out as expected.
    std::size_t populating() const { return populating_; }

private:
    void* fence_ = nullptr;
    std::size_t populating_ = 0;
    std::thread thread_;
};

} // namespace velmor::platform
