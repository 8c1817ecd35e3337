// Turns of the event loop during long work: none without a scope, the innermost scope's once one is due, never one
// inside another.
#include "UiTurns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace velmor;

namespace {

// Gives until the turn has been taken: a turn comes once the spacing has gone by, however long that takes here.
void giveUntil(const int& turns, int wanted) {
    while (turns < wanted) UiTurns::Give();
}

TEST(UiTurns, GivingOutsideAScopeDoesNothingAndTheInnermostScopeTakesTheTurn) {
    EXPECT_FALSE(UiTurns::Active());
    UiTurns::Give();
    int outerTurns = 0, innerTurns = 0;
    {
        const UiTurns outer([&] { ++outerTurns; });
        EXPECT_TRUE(UiTurns::Active());
        {
            const UiTurns inner([&] { ++innerTurns; });
            giveUntil(innerTurns, 1);
            EXPECT_EQ(outerTurns, 0);
        }
        giveUntil(outerTurns, 1);
        EXPECT_EQ(innerTurns, 1);
    }
    EXPECT_FALSE(UiTurns::Active());
    UiTurns::Give();
    EXPECT_EQ(outerTurns, 1);
}

TEST(UiTurns, WorkReachedFromInsideATurnTakesNoTurnOfItsOwn) {
    int turns = 0, nested = 0;
    const UiTurns scope([&] {
        ++turns;
        const auto start = std::chrono::steady_clock::now();
        // Long enough for a second turn to be due: still none inside this one.
        while (std::chrono::steady_clock::now() - start < 2 * UiTurns::kSpacingMs) {
            const int before = turns;
            UiTurns::Give();
            if (turns != before) ++nested;
        }
    });
    giveUntil(turns, 2);
    EXPECT_EQ(nested, 0);
}

// A blocking call runs beside the turns: it ends only once the calling thread has taken a turn meanwhile, which a
// call made on the calling thread itself could never see.
TEST(UiTurns, ABlockingCallRunsOnAThreadOfItsOwnWhileTurnsAreTaken) {
    const auto caller = std::this_thread::get_id();
    EXPECT_TRUE(UiTurns::Blocking([&] { return std::this_thread::get_id() == caller; })) << "inline without a scope";
    std::atomic<int> turns{0};
    const UiTurns scope([&] { ++turns; });
    std::thread::id ranOn;
    EXPECT_TRUE(UiTurns::Blocking([&] {
        ranOn = std::this_thread::get_id();
        while (turns == 0) std::this_thread::yield();
        return true;
    }));
    EXPECT_NE(ranOn, caller);
    EXPECT_FALSE(UiTurns::Blocking([] { return false; })) << "the call's answer comes back";
}

} // namespace
