/*
 * Open scopes form a stack through innermost and outer_: the constructor pushes, the destructor
 * pops, so scopes must end in the reverse order of their opening. Give takes the innermost scope's
 * turn at most once per kSpacingMs and never while a turn runs; Blocking puts work on its own
 * thread and calls Give every 5 ms until it answers.
 */
#include "UiTurns.h"

#include <future>
#include <system_error>

namespace velmor {

namespace {
UiTurns* innermost = nullptr;
bool turning = false;
} // namespace

UiTurns::UiTurns(std::function<void()> turn)
    : turn_(std::move(turn)), outer_(innermost), last_(std::chrono::steady_clock::now()) {
    innermost = this;
}

UiTurns::~UiTurns() { innermost = outer_; }

void UiTurns::Give() {
    UiTurns* scope = innermost;
    if (!scope || !scope->turn_ || turning) return;
    const auto now = std::chrono::steady_clock::now();
    // last_ starts at the scope's opening, so the first turn comes kSpacingMs after it.
    if (now - scope->last_ < kSpacingMs) return;
    // A turn that itself reaches long work does not turn again inside.
    struct Done {
        // Done clears turning on every way out, also when turn_ throws.
        ~Done() { turning = false; }
    } done;
    turning = true;
    scope->turn_();
    // Spacing is counted from the end of the turn, so a long turn does not make the next one due
    // at once.
    scope->last_ = std::chrono::steady_clock::now();
}

bool UiTurns::Active() { return innermost != nullptr; }

bool UiTurns::Blocking(const std::function<bool()>& work) {
    // Runs inline wherever no turn could be taken, including from inside a turn.
    if (!innermost || !innermost->turn_ || turning) return work();
    std::future<bool> result;
    try {
        result = std::async(std::launch::async, work);
    } catch (const std::system_error&) { return work(); } // no thread to be had
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) Give();
    return result.get();
}

} // namespace velmor
