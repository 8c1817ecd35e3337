#pragma once
// The arithmetic of the main window's pointer, keys and time fields, without Qt: from a pointer X, a drag or a key
// to the positions, selection and view the window then stores through the document manager (which clamps them to
// the data and onto whole frames). Every value is 64-bit; Round is half to even through the one rounding helper,
// Trunc and div go toward zero. A width, bar width or block align of 0 or less (a minimised window, a collapsed
// pane, a format read from a damaged setting) never divides: the functions then answer "no movement" (0, or the
// range unchanged) as documented below. A data length that is not a whole number of frames (a relabelled
// document) only ever yields positions inside the whole frames.

#include <cstdint>

namespace velmor::view {

// A selection or view range in bytes; end may lie before start until the document manager normalises it.
struct Range {
    int64_t start = 0;
    int64_t end = 0;
    int64_t length() const { return end - start; }
    bool operator==(const Range&) const = default;
};

// A selection with its fixed end.
struct Selection {
    int64_t start = 0;
    int64_t end = 0;
    int64_t anchor = 0;
    bool operator==(const Selection&) const = default;
};

// position rounded down to a multiple of blockAlign (unchanged when blockAlign <= 0).
int64_t alignDown(int64_t position, int64_t blockAlign);
// The data length cut to whole frames.
int64_t wholeFrames(int64_t dataLength, int64_t blockAlign);

// The position of a pointer X in the wave box, not aligned: Round(X x ViewLength / width) + ViewStart, exactly.
// viewStart when width <= 0.
int64_t pointerPosition(int64_t x, int64_t width, Range view);
// The same, aligned and held inside the whole frames of the data (what a click puts).
int64_t alignedPointerPosition(int64_t x, int64_t width, Range view, int64_t dataLength, int64_t blockAlign);
// Bytes per pixel of the wave box, ViewLength / width (0 when width <= 0).
long double bytesPerPixel(int64_t viewLength, int64_t width);
// The position under X while dragging a selection: Round(X x bpp) + ViewStart, aligned and held inside the data.
int64_t dragPosition(int64_t x, long double bpp, int64_t viewStart, int64_t dataLength, int64_t blockAlign);

// The selection from the anchor to a position, in either order; the anchor stays.
Selection spanFromAnchor(int64_t anchor, int64_t position);
// A right click: the nearer end moves to the position. The anchor becomes the end that stays; with an empty
// selection the selection runs between the old cursor and the position.
Selection extendNearerEnd(Selection current, int64_t position);

// Auto-scroll while selecting: 0 strictly inside the box (0 < X < width); Round(X / 30) at or left of the left
// edge (-1 when that is 0), Round((X - width) / 30) at or right of the right edge (1 when that is 0).
int64_t autoScrollSteps(int64_t x, int64_t width);
// Round(steps x 15 x bpp) bytes.
int64_t autoScrollShift(int64_t steps, long double bpp);
// Both ends moved by shift bytes, held inside the whole frames of the data with the length kept: before 0 the
// view becomes 0..length, past the end it ends at the aligned data length.
Range shiftView(Range view, int64_t shift, int64_t dataLength, int64_t blockAlign);

// A horizontal ruler drag step from old to X: Round((ViewLength div BlockAlign) x (old - X) / wave-box width)
// frames, outside the ruler (X < 0 or X > ruler width) times max(1, Round(distance beyond the edge / 50)); the
// result in bytes. Dragging left (X < old) shows later audio. 0 without a width or a block align.
int64_t rulerDragShift(int64_t viewLength, int64_t blockAlign, int64_t old, int64_t x, int64_t waveWidth,
                       int64_t rulerWidth);
// An overview-bar drag step from old to X: Round((old - X) / bar width x data length) div BlockAlign x BlockAlign,
// the bytes to subtract from both ends. 0 without a width or a block align.
int64_t overviewDragShift(int64_t old, int64_t x, int64_t barWidth, int64_t dataLength, int64_t blockAlign);
// A right-button zoom drag on the overview bar: p := Round(data length / bar width x X) becomes the view end when
// X > OverviewLeft + (OverviewRight - OverviewLeft) div 2, else the view start. Unchanged without a width.
Range zoomDrag(Range view, int64_t x, int64_t barWidth, int64_t dataLength, int64_t overviewLeft,
               int64_t overviewRight);
// The wheel: both ends move back by ViewLength div 2 - Trunc(X / width x ViewLength), centring the view on the
// pointed position. Unchanged without a width.
Range wheelCentre(Range view, int64_t x, int64_t width);

// The cursor keys' step: BlockAlign x Round((ViewLength div BlockAlign) / width), the whole frames of a pixel;
// 0 when zoomed in below half a frame per pixel, without a width or without a block align.
int64_t keyStep(int64_t viewLength, int64_t blockAlign, int64_t width);
// Pixels of a pan: 1, or Round(width / ViewLength) + 1 when the box is at least ViewLength pixels wide.
int64_t panPixels(int64_t width, int64_t viewLength);
// View length of the scale items (tags 1..6: 10:1, 5:1, 1:1, 1:10, 1:100, 1:1000): width div 10, div 5, x 1,
// x 10, x 100, x 1000 bytes; -1 for another tag.
int64_t scaleLength(int tag, int64_t width);

} // namespace velmor::view
