#include "CalculationDB.h"

#include <gtest/gtest.h>

#include <cmath>

using velmor::CalculateDB;
using velmor::DBToRatio;

namespace {

// Reference values computed to 40 digits (Python decimal).
struct DbCase {
    long double value, reference, expected;
};

TEST(CalculationDB, DecibelsAndTheirFloor) {
    const DbCase cases[] = {
        {16383.5L, 32767, -6.020599913279623904274777894489860535364L}, // 50 %
        {32767, 32767, 0},
        {1, 32768, -90.30899869919435856412166841734790803046L},
        {2, 1, 6.020599913279623904274777894489860535364L},
        {32768, 1, 90.30899869919435856412166841734790803046L},
        // Silence and values at or below 1e-7 read as the floor 20 log10(1 / Reference).
        {0, 65535, -96.32946607530499415568708737557182286740L},  // statistics of a silent 16-bit selection
        {0, 255, -48.13080360867910341242917805717918624880L},    // ... of an 8-bit one
        {0, 65536, -96.32959861247398246839644631183776856582L},  // recording level meter floor
        {0, 32767, -90.30873362283397894495986828096709408466L},  // 0 % in the volume dialog (16-bit)
        {0, 127, -42.07607441911913728493974843654572517154L},    // ... (8-bit)
        {-5, 65536, -96.32959861247398246839644631183776856582L}, // a negative sample
        {1e-7L, 10, -20},                                         // 1e-7 itself is not above 1e-7: the floor
        {0, 0, 0},                                                // no reference: 0
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(CalculateDB(c.value, c.reference)), static_cast<double>(c.expected), 1e-12)
            << c.value << " / " << c.reference;
    // Just above the guard the formula applies.
    EXPECT_NEAR(static_cast<double>(CalculateDB(2e-7L, 1)), 20 * std::log10(2e-7), 1e-9);
    // Extended precision: the result is long double, accurate far beyond double.
    EXPECT_LT(std::fabs(CalculateDB(16383.5L, 32767) - -6.020599913279623904274777894489860535364L), 1e-17L);
    EXPECT_TRUE(std::isnan(CalculateDB(1, -1))); // the original raised here; callers never pass it
}

TEST(CalculationDB, RatiosAndRoundTrips) {
    EXPECT_EQ(DBToRatio(0), 1.0L);
    EXPECT_NEAR(static_cast<double>(DBToRatio(20)), 10.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(DBToRatio(-6)), 0.5011872336272722850015541868849457680605, 1e-15);
    EXPECT_NEAR(static_cast<double>(DBToRatio(6)), 1.995262314968879601352455396739535557986, 1e-15);
    EXPECT_NEAR(static_cast<double>(DBToRatio(-96)), 0.00001584893192461113485202101373391507013269, 1e-19);
    // 50 % of 32767 -> -6.02 dB -> 50 %; every percent back and forth.
    for (int percent = 1; percent <= 400; ++percent) {
        const long double p = percent / 100.0L;
        const long double db = CalculateDB(p * 32767, 32767);
        EXPECT_LT(std::fabs(DBToRatio(db) - p), 1e-15L) << percent;
    }
    for (int tenth = -960; tenth <= 200; ++tenth) {
        const long double db = tenth / 10.0L;
        EXPECT_LT(std::fabs(CalculateDB(DBToRatio(db), 1) - db), 1e-14L) << db;
    }
    // Below the guard the round trip stops at the floor: -150 dB reads as 20 log10(1 / 1) = 0 against 1.
    EXPECT_EQ(CalculateDB(DBToRatio(-150), 1), 0.0L);
}

} // namespace
