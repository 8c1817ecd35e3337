// The view arithmetic of the main window as tables: exact halves (to even), alignment, the clamps at both ends of
// the data, the distance factors, steps that round to 0, 64-bit lengths and widths of 0.
#include "ViewMath.h"

#include <gtest/gtest.h>

using namespace velmor::view;

namespace {

constexpr int64_t kBig = 4'000'000'000; // beyond 32 bits

TEST(ViewMath, APointerPositionRoundsHalvesToEvenAndIsAlignedInsideTheWholeFrames) {
    struct Case {
        int64_t x, width, start, end;
        int64_t position; // not aligned
        int64_t dataLength, blockAlign;
        int64_t aligned;
    };
    const Case cases[] = {
        {1, 2, 0, 1, 0, 100, 1, 0},            // 0.5 -> 0
        {3, 2, 0, 1, 2, 100, 1, 2},            // 1.5 -> 2
        {5, 2, 0, 1, 2, 100, 1, 2},            // 2.5 -> 2
        {5, 2, 100, 101, 102, 200, 1, 102},    // plus the view start
        {-1, 2, 0, 1, 0, 100, 1, 0},           // -0.5 -> 0
        {-3, 2, 10, 11, 8, 100, 1, 8},         // -1.5 -> -2
        {3, 4, 0, 10, 8, 100, 4, 8},           // 7.5 -> 8
        {1, 4, 0, 10, 2, 100, 4, 0},           // 2.5 -> 2, aligned down to 0
        {600, 600, 0, 7, 7, 7, 4, 4},          // a partial last frame is never reached
        {-50, 600, 0, 8000, -667, 8000, 2, 0}, // left of the box: held at 0
        {700, 600, 0, 8000, 9333, 8000, 2, 8000},
        {10, 0, 300, 900, 300, 1000, 2, 300}, // no width: the view start
        {600, 600, 0, kBig, kBig, kBig, 4, kBig},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointerPosition(c.x, c.width, {c.start, c.end}), c.position) << c.x << "/" << c.width;
        EXPECT_EQ(alignedPointerPosition(c.x, c.width, {c.start, c.end}, c.dataLength, c.blockAlign), c.aligned)
            << c.x << "/" << c.width;
    }
    EXPECT_EQ(alignDown(-3, 4), -4);
    EXPECT_EQ(alignDown(7, 0), 7);
    EXPECT_EQ(wholeFrames(7, 4), 4);
}

TEST(ViewMath, ADragPositionRoundsXTimesBytesPerPixel) {
    EXPECT_EQ(bytesPerPixel(8000, 0), 0.0L);
    EXPECT_EQ(dragPosition(3, bytesPerPixel(1, 2), 0, 100, 1), 2);        // 1.5 -> 2
    EXPECT_EQ(dragPosition(5, bytesPerPixel(1, 2), 0, 100, 1), 2);        // 2.5 -> 2
    EXPECT_EQ(dragPosition(-90, bytesPerPixel(10, 1), 500, 1000, 4), 0);  // held at the start
    EXPECT_EQ(dragPosition(2, bytesPerPixel(3, 1), 1000, 1003, 4), 1000); // held in the whole frames
}

TEST(ViewMath, ARightClickMovesTheNearerEndAndFromAnEmptySelectionRunsToTheOldCursor) {
    struct Case {
        Selection before;
        int64_t position;
        Selection after;
    };
    const Case cases[] = {
        {{100, 100, 100}, 50, {50, 100, 100}},   // empty: from p to the cursor, anchor at the cursor
        {{100, 100, 100}, 150, {100, 150, 100}}, // empty: from the cursor to p
        {{100, 100, 100}, 100, {100, 100, 100}}, {{100, 200, 200}, 149, {149, 200, 200}}, // nearer the start
        {{100, 200, 100}, 150, {100, 150, 100}}, // at the middle: the end moves
        {{100, 201, 100}, 149, {149, 201, 201}}, // half = 101 div 2 = 50
        {{100, 201, 100}, 150, {100, 150, 100}}, {{100, 200, 100}, 300, {100, 300, 100}},
        {{100, 200, 100}, 0, {0, 200, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extendNearerEnd(c.before, c.position), c.after)
            << c.before.start << ".." << c.before.end << " at " << c.position;
    EXPECT_EQ(spanFromAnchor(300, 100), (Selection{100, 300, 300}));
    EXPECT_EQ(spanFromAnchor(100, 300), (Selection{100, 300, 100}));
}

TEST(ViewMath, AutoScrollStepsAtAndBeyondTheEdgesAndTheShiftOfAStep) {
    const int64_t w = 600;
    struct Case {
        int64_t x, steps;
    };
    const Case cases[] = {
        {-1, -1},     // Round(-1/30) = 0: at least one step
        {-15, -1},    // -0.5 -> 0 -> -1
        {-45, -2},    // -1.5 -> -2
        {-75, -2},    // -2.5 -> -2
        {0, -1},      // the edge itself scrolls
        {1, 0},       // inside
        {w - 1, 0},   // inside
        {w, 1},       // 0 -> 1
        {w + 45, 2},  // 1.5 -> 2
        {w + 75, 2},  // 2.5 -> 2
        {w + 105, 4}, // 3.5 -> 4
        {10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(autoScrollSteps(c.x, w), c.steps) << "X = " << c.x;
    EXPECT_EQ(autoScrollSteps(0, 0), -1) << "a box of no width: every X is at an edge";
    EXPECT_EQ(autoScrollShift(2, bytesPerPixel(8000, 600)), 400); // 15 pixels' worth per step
    EXPECT_EQ(autoScrollShift(1, 0.1L), 2);                       // 1.5 -> 2
    EXPECT_EQ(autoScrollShift(-1, 0.1L), -2);
    EXPECT_EQ(autoScrollShift(1, 0.5L / 3), 2); // 2.5 -> 2
    EXPECT_EQ(autoScrollShift(3, 0), 0);
}

TEST(ViewMath, AShiftedViewKeepsItsLengthAndStopsAtTheEndsOfTheWholeFrames) {
    struct Case {
        Range view;
        int64_t shift, dataLength, blockAlign;
        Range after;
    };
    const Case cases[] = {
        {{100, 200}, -150, 1000, 1, {0, 100}},
        {{100, 200}, -100, 1000, 1, {0, 100}},
        {{100, 200}, 50, 1000, 1, {150, 250}},
        {{100, 200}, 800, 1000, 1, {900, 1000}}, // exactly at the end
        {{100, 200}, 900, 1000, 1, {900, 1000}},
        {{100, 200}, 900, 1003, 4, {900, 1000}}, // the partial last frame stays out of view
        {{0, 1000}, 8, 1000, 4, {0, 1000}},      // all in view: nothing moves
        {{0, kBig - 4}, 8, kBig, 4, {4, kBig}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftView(c.view, c.shift, c.dataLength, c.blockAlign), c.after)
            << c.view.start << ".." << c.view.end << " by " << c.shift;
}

TEST(ViewMath, RulerDragsShowLaterAudioToTheLeftAndSpeedUpByDistanceOverFifty) {
    struct Case {
        int64_t viewLength, blockAlign, old, x, waveWidth, rulerWidth, shift;
    };
    const Case cases[] = {
        {8000, 2, 300, 200, 600, 600, 1334}, // 4000 x 100 / 600 = 666.7 -> 667 frames
        {8000, 2, 200, 300, 600, 600, -1334},
        {12, 1, 1, 0, 8, 8, 2},                     // 1.5 -> 2
        {12, 1, 5, 0, 8, 8, 8},                     // 7.5 -> 8
        {12, 1, 3, 0, 8, 8, 4},                     // 4.5 -> 4
        {8000, 2, 10, -100, 600, 600, 2932},        // 733 frames x Round(100 / 50) = 2
        {8000, 2, 10, -25, 600, 600, 466},          // 233 frames x max(1, Round(25 / 50) = 0)
        {8000, 2, 10, -75, 600, 600, 2268},         // 567 frames x Round(1.5) = 2
        {8000, 2, 10, -125, 600, 600, 900 * 2 * 2}, // 900 frames x Round(2.5) = 2
        {8000, 2, 590, 700, 600, 600, -2932},       // beyond the right edge
        {8000, 2, 590, 600, 600, 600, -134},        // at the edge: not outside
        {8000, 2, 300, 200, 0, 600, 0},             // no wave-box width
        {8000, 0, 300, 200, 600, 600, 0},           // no block align
        {1, 2, 300, 200, 600, 600, 0},              // less than a frame in view
    };
    for (const Case& c : cases)
        EXPECT_EQ(rulerDragShift(c.viewLength, c.blockAlign, c.old, c.x, c.waveWidth, c.rulerWidth), c.shift)
            << c.old << " -> " << c.x;
}

TEST(ViewMath, OverviewDragsMoveByWholeFramesIn64BitsAndTheZoomDragMovesTheNearerEdge) {
    EXPECT_EQ(overviewDragShift(20, 30, 600, 80000, 1), -1333);
    EXPECT_EQ(overviewDragShift(20, 30, 600, 80000, 4), -1332); // -1333 div 4 toward zero, x 4
    EXPECT_EQ(overviewDragShift(30, 20, 600, 80000, 4), 1332);
    EXPECT_EQ(overviewDragShift(1, 0, 4, 2, 1), 0); // 0.5 -> 0
    EXPECT_EQ(overviewDragShift(1, 0, 4, 6, 1), 2); // 1.5 -> 2
    EXPECT_EQ(overviewDragShift(600, 0, 600, kBig, 4), kBig);
    EXPECT_EQ(overviewDragShift(20, 30, 0, 80000, 1), 0);
    EXPECT_EQ(overviewDragShift(20, 30, 600, 80000, 0), 0);

    const Range view{20000, 40000};
    EXPECT_EQ(zoomDrag(view, 151, 600, 80000, 100, 200), (Range{20000, 20133})); // right of the marker's middle
    EXPECT_EQ(zoomDrag(view, 150, 600, 80000, 100, 200), (Range{20000, 40000})); // at it: the start
    EXPECT_EQ(zoomDrag(view, 30, 600, 80000, 100, 200), (Range{4000, 40000}));
    EXPECT_EQ(zoomDrag(view, 500, 600, 80000, 100, 200), (Range{20000, 66667}));
    EXPECT_EQ(zoomDrag(view, 3, 4, 2, 0, 0), (Range{20000, 2})); // 1.5 -> 2
    EXPECT_EQ(zoomDrag(view, 1, 4, 2, 0, 0), (Range{20000, 0})); // 0.5 -> 0
    EXPECT_EQ(zoomDrag(view, 600, 600, kBig, 0, 4), (Range{20000, kBig}));
    EXPECT_EQ(zoomDrag(view, 30, 0, 80000, 100, 200), view);
}

TEST(ViewMath, TheWheelCentresTheViewOnThePointedPosition) {
    const Range view{1000, 2000};
    EXPECT_EQ(wheelCentre(view, 300, 600), view);
    EXPECT_EQ(wheelCentre(view, 0, 600), (Range{500, 1500}));
    EXPECT_EQ(wheelCentre(view, 600, 600), (Range{1500, 2500}));
    EXPECT_EQ(wheelCentre(view, -1, 3), (Range{167, 1167}));     // Trunc(-333.3) = -333
    EXPECT_EQ(wheelCentre({0, 1001}, 1, 3), (Range{-167, 834})); // 1001 div 2 = 500, Trunc(333.67) = 333
    EXPECT_EQ(wheelCentre(view, 10, 0), view);
}

TEST(ViewMath, TheKeyStepIsTheWholeFramesOfAPixelAndCanRoundToZero) {
    struct Case {
        int64_t viewLength, blockAlign, width, step;
    };
    const Case cases[] = {
        {8000, 1, 600, 13}, // 13.3 -> 13
        {8000, 4, 600, 12}, // 2000 frames / 600 = 3.3 -> 3 frames
        {1000, 2, 1000, 0}, // half a frame a pixel -> 0
        {500, 1, 333, 2},   // 1.5 -> 2
        {2500, 1, 1000, 2}, // 2.5 -> 2
        {3, 4, 600, 0},     // less than a frame in view
        {8000, 1, 0, 0},    {8000, 0, 600, 0}, {kBig, 4, 1, kBig},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyStep(c.viewLength, c.blockAlign, c.width), c.step) << c.viewLength << "/" << c.width;
}

TEST(ViewMath, PanPixelsAndScaleLengths) {
    EXPECT_EQ(panPixels(600, 80000), 1);
    EXPECT_EQ(panPixels(600, 600), 2);
    EXPECT_EQ(panPixels(600, 400), 3); // 1.5 -> 2, + 1
    EXPECT_EQ(panPixels(600, 240), 3); // 2.5 -> 2, + 1
    EXPECT_EQ(panPixels(600, 0), 1);
    const int64_t lengths[] = {60, 120, 600, 6000, 60000, 600000};
    for (int tag = 1; tag <= 6; ++tag) EXPECT_EQ(scaleLength(tag, 600), lengths[tag - 1]) << tag;
    EXPECT_EQ(scaleLength(1, 9), 0);
    EXPECT_EQ(scaleLength(7, 600), -1);
}

} // namespace
