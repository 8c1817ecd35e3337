#pragma once
// The description of one document as a plug-in sees it, with its region, view and format records.
// 64-bit layout: field order as the 32-bit original, natural alignment with explicit padding members.

#include "VStr.h"
#include "VTextList.h"

#include <cstddef>
#include <cstdint>

struct TWaveRegionRecord {
    int32_t Reserved0; // host window state; 0 whenever the host sets a selection
    int32_t Reserved1;
    uint32_t SelStart;
    uint32_t SelEnd;
    uint32_t SelLength;
    int32_t Selecting;
    uint32_t SelAnchor;
    int32_t Reserved7;
};

struct TWaveViewRecord {
    double VerticalRange;
    uint32_t ViewStart;
    uint32_t ViewEnd;
    uint32_t ViewLength;
    uint32_t Pad0;
    void* ViewData; // never trusted when read back: the host recomputes it
    uint32_t ViewWindowOffset;
    int32_t Reserved[4];
    int32_t PositionLeft;
    int32_t PositionRight;
    int32_t VerticalOffset;
};

struct TWaveFormatRecord {
    uint32_t SamplesPerSec;
    uint32_t Channels;
    uint32_t BitsPerSample;
    uint32_t AvgBytesPerSec;
    uint32_t BlockAlign;
};

// Number of file-information lists of a document: one per RIFF INFO tag, IART first, ISHP last.
inline constexpr int kFileInfoListCount = 23;

struct TWaveObjectInfoAndData {
    int32_t WaveIndex;
    uint8_t InMemory; // any non-zero value is true
    uint8_t Pad0[3];
    uint32_t DataLength;
    uint32_t Pad1;
    void* Data;
    uint32_t BufferSize;
    uint32_t MemoryThreshold;
    TWaveRegionRecord Region;
    TWaveViewRecord View;
    TWaveFormatRecord Format;
    uint32_t Unused0;
    VStr FileName;
    VStr DataFileName;
    VTextList** FileInfoLists; // kFileInfoListCount list pointers
    uint32_t Unused1;
    uint32_t Pad2;
};

#define VLM_CHECK_OFFSET(T, F, O) static_assert(offsetof(T, F) == (O), #T "::" #F " offset")

static_assert(sizeof(TWaveRegionRecord) == 32);
VLM_CHECK_OFFSET(TWaveRegionRecord, Reserved0, 0);
VLM_CHECK_OFFSET(TWaveRegionRecord, Reserved1, 4);
VLM_CHECK_OFFSET(TWaveRegionRecord, SelStart, 8);
VLM_CHECK_OFFSET(TWaveRegionRecord, SelEnd, 12);
VLM_CHECK_OFFSET(TWaveRegionRecord, SelLength, 16);
VLM_CHECK_OFFSET(TWaveRegionRecord, Selecting, 20);
VLM_CHECK_OFFSET(TWaveRegionRecord, SelAnchor, 24);
VLM_CHECK_OFFSET(TWaveRegionRecord, Reserved7, 28);

static_assert(sizeof(TWaveViewRecord) == 64);
VLM_CHECK_OFFSET(TWaveViewRecord, VerticalRange, 0);
VLM_CHECK_OFFSET(TWaveViewRecord, ViewStart, 8);
VLM_CHECK_OFFSET(TWaveViewRecord, ViewEnd, 12);
VLM_CHECK_OFFSET(TWaveViewRecord, ViewLength, 16);
VLM_CHECK_OFFSET(TWaveViewRecord, ViewData, 24);
VLM_CHECK_OFFSET(TWaveViewRecord, ViewWindowOffset, 32);
VLM_CHECK_OFFSET(TWaveViewRecord, Reserved, 36);
VLM_CHECK_OFFSET(TWaveViewRecord, PositionLeft, 52);
VLM_CHECK_OFFSET(TWaveViewRecord, PositionRight, 56);
VLM_CHECK_OFFSET(TWaveViewRecord, VerticalOffset, 60);

static_assert(sizeof(TWaveFormatRecord) == 20);
VLM_CHECK_OFFSET(TWaveFormatRecord, SamplesPerSec, 0);
VLM_CHECK_OFFSET(TWaveFormatRecord, Channels, 4);
VLM_CHECK_OFFSET(TWaveFormatRecord, BitsPerSample, 8);
VLM_CHECK_OFFSET(TWaveFormatRecord, AvgBytesPerSec, 12);
VLM_CHECK_OFFSET(TWaveFormatRecord, BlockAlign, 16);

static_assert(sizeof(TWaveObjectInfoAndData) == 184);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, WaveIndex, 0);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, InMemory, 4);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, DataLength, 8);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, Data, 16);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, BufferSize, 24);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, MemoryThreshold, 28);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, Region, 32);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, View, 64);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, Format, 128);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, Unused0, 148);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, FileName, 152);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, DataFileName, 160);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, FileInfoLists, 168);
VLM_CHECK_OFFSET(TWaveObjectInfoAndData, Unused1, 176);
