/*
 * Pure 64-bit arithmetic turns a pointer X, drags, the wheel and keys into byte positions,
 * selections and view ranges. Positions meant for the data go through inData, which clamps to the
 * whole frames of the data length and then aligns down onto a frame boundary. alignDown and
 * wholeFrames underlie every clamped result. Rounding to nearest goes through the half-to-even
 * helpers of Rounding.h. Each function that divides by a width or a block align first returns its
 * no-movement value when that divisor is 0 or less.
 */
#include "ViewMath.h"

#include "Rounding.h"

#include <algorithm>

namespace velmor::view {

int64_t alignDown(int64_t position, int64_t blockAlign) {
    if (blockAlign <= 0) return position;
    // C++ % keeps the dividend's sign, so a negative remainder is lifted: alignDown(-5, 4) gives r
    // = -1, then 3, and the result is -8.
    int64_t r = position % blockAlign;
    if (r < 0) r += blockAlign;
    return position - r;
}

int64_t wholeFrames(int64_t dataLength, int64_t blockAlign) {
    // A negative length counts as 0; 10 bytes with block align 4 give 8.
    return alignDown(std::max<int64_t>(dataLength, 0), blockAlign);
}

int64_t pointerPosition(int64_t x, int64_t width, Range view) {
    if (width <= 0) return view.start;
    return RoundHalfEvenDiv(x * view.length(), width) + view.start;
}

namespace {
int64_t inData(int64_t position, int64_t dataLength, int64_t blockAlign) {
    // Clamped first, then aligned, so a position past the end lands on the last whole frame:
    // position 11, length 10 and align 4 give 8.
    return alignDown(std::clamp<int64_t>(position, 0, wholeFrames(dataLength, blockAlign)), blockAlign);
}
} // namespace

int64_t alignedPointerPosition(int64_t x, int64_t width, Range view, int64_t dataLength, int64_t blockAlign) {
    return inData(pointerPosition(x, width, view), dataLength, blockAlign);
}

long double bytesPerPixel(int64_t viewLength, int64_t width) {
    if (width <= 0) return 0;
    return static_cast<long double>(viewLength) / width;
}

int64_t dragPosition(int64_t x, long double bpp, int64_t viewStart, int64_t dataLength, int64_t blockAlign) {
    return inData(RoundHalfEven(x * bpp) + viewStart, dataLength, blockAlign);
}

Selection spanFromAnchor(int64_t anchor, int64_t position) {
    return {std::min(anchor, position), std::max(anchor, position), anchor};
}

Selection extendNearerEnd(Selection s, int64_t position) {
    // The start is anchored by default; a position in the first half anchors the end and moves the
    // start instead. For 100..200 and position 120, half is 50 and 120 < 150, so the result is
    // 120..200 with anchor 200.
    s.anchor = s.start;
    const int64_t half = (s.end - s.start) / 2;
    if (position < s.start + half) {
        s.anchor = s.end;
        s.start = position;
    } else {
        s.end = position;
    }
    return s;
}

int64_t autoScrollSteps(int64_t x, int64_t width) {
    if (x <= 0) {
        // Within 15 pixels of the edge the step rounds to 0 and becomes -1, so scrolling never
        // stalls; x = -50 gives -1.67, rounded to -2.
        const int64_t steps = RoundHalfEven(static_cast<long double>(x) / 30);
        return steps == 0 ? -1 : steps;
    }
    if (x >= width) {
        const int64_t steps = RoundHalfEven(static_cast<long double>(x - width) / 30);
        return steps == 0 ? 1 : steps;
    }
    return 0;
}

// 15 pixels' worth of bytes per step: 2 steps at 10 bytes a pixel shift the view by 300 bytes.
int64_t autoScrollShift(int64_t steps, long double bpp) { return RoundHalfEven(steps * 15 * bpp); }

Range shiftView(Range view, int64_t shift, int64_t dataLength, int64_t blockAlign) {
    const int64_t length = view.length();
    const int64_t last = wholeFrames(dataLength, blockAlign);
    // Pinned at 0 before the start; past the end it ends at the last whole frame, with its start
    // held at 0 when the view is longer than the data.
    if (view.start + shift < 0) return {0, length};
    if (view.end + shift > last) return {std::max<int64_t>(last - length, 0), last};
    return {view.start + shift, view.end + shift};
}

int64_t rulerDragShift(int64_t viewLength, int64_t blockAlign, int64_t old, int64_t x, int64_t waveWidth,
                       int64_t rulerWidth) {
    if (waveWidth <= 0 || blockAlign <= 0) return 0;
    // Whole frames of the view first, then scaled by the drag: 8000 bytes at align 4 over width
    // 400 with old - x = 10 gives 2000·10/400 = 50 frames, or 200 bytes.
    int64_t frames = RoundHalfEven(static_cast<long double>(viewLength / blockAlign) * (old - x) / waveWidth);
    const int64_t beyond = x < 0 ? -x : x > rulerWidth ? x - rulerWidth : 0;
    // Every 50 pixels beyond the ruler multiply the step, and less than 25 pixels out still count
    // once.
    if (beyond > 0) frames *= std::max<int64_t>(1, RoundHalfEven(static_cast<long double>(beyond) / 50));
    return frames * blockAlign;
}

int64_t overviewDragShift(int64_t old, int64_t x, int64_t barWidth, int64_t dataLength, int64_t blockAlign) {
    if (barWidth <= 0 || blockAlign <= 0) return 0;
    const int64_t bytes = RoundHalfEven(static_cast<long double>(old - x) / barWidth * dataLength);
    // Integer division goes toward zero, so the shift is a whole number of frames in either
    // direction.
    return bytes / blockAlign * blockAlign;
}

Range zoomDrag(Range view, int64_t x, int64_t barWidth, int64_t dataLength, int64_t overviewLeft,
               int64_t overviewRight) {
    if (barWidth <= 0) return view;
    const int64_t p = RoundHalfEven(static_cast<long double>(dataLength) / barWidth * x);
    // The half of the overview marker under the pointer decides which end moves.
    if (x > overviewLeft + (overviewRight - overviewLeft) / 2)
        view.end = p;
    else
        view.start = p;
    return view;
}

Range wheelCentre(Range view, int64_t x, int64_t width) {
    if (width <= 0) return view;
    // Puts the pointed position in the middle: for length 1000 and x = 30 of width 100, back = 500
    // - 300 = 200, so both ends move down by 200.
    const int64_t back = view.length() / 2 - TruncTowardZero(static_cast<long double>(x) / width * view.length());
    return {view.start - back, view.end - back};
}

int64_t keyStep(int64_t viewLength, int64_t blockAlign, int64_t width) {
    if (width <= 0 || blockAlign <= 0) return 0;
    // Whole frames per view first: 1000 frames over width 4000 rounds 0.25 to 0, so there is no
    // step.
    return blockAlign * RoundHalfEvenDiv(viewLength / blockAlign, width);
}

int64_t panPixels(int64_t width, int64_t viewLength) {
    // Also 1 when the view is empty or holds more bytes than the box has pixels.
    if (viewLength <= 0 || width < viewLength) return 1;
    return RoundHalfEvenDiv(width, viewLength) + 1;
}

int64_t scaleLength(int tag, int64_t width) {
    switch (tag) {
    case 1:
        return width / 10;
    case 2:
        return width / 5;
    case 3:
        return width;
    case 4:
        return width * 10;
    case 5:
        return width * 100;
    case 6:
        return width * 1000;
    default:
        return -1;
    }
}

} // namespace velmor::view
