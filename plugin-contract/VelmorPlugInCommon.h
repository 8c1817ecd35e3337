/*
 * Declares the numbers and binary records that the program and its plug-in libraries exchange. A
 * plug-in's entry procedure gets a pm* message with a data pointer and a size and writes a result;
 * it calls back into the host through a service procedure (hs* codes) and a progress procedure
 * (pc* codes). The interface record carries both callbacks, a context, the operation and data kind
 * asked for, and the data with its size. Records hold only fixed-width integers, pointers, VStr
 * handles and ShortStr texts, and Pad fields fill the alignment gaps, so a moved field breaks the
 * build instead of the other side.
 */
#pragma once
// The contract between the program and its plug-in libraries: messages, records, callbacks and code sets.
// Compiled into the program and every plug-in; records cross separately built libraries, so every size and
// offset is pinned by static_assert. Sizes handed across are the named constants below, never literals.

#include "ShortStr.h"
#include "VStr.h"
#include "VTextList.h"
#include "WaveObjectRecords.h"

#include <cstddef>
#include <cstdint>

// ---- signature in the string table of every plug-in library
inline constexpr uint32_t kSignatureId = 8000;
// The host reads these ids from a plug-in's string table. Under kEntryCountId a library stores its
// entry count as text, which VLM_SIGNATURE produces by stringizing its argument.
inline constexpr uint32_t kVersionId = 8001;
inline constexpr uint32_t kSubVersionId = 8002;
inline constexpr uint32_t kEntryCountId = 8003;
// Versions are kept as texts, like every value in the string table.
inline constexpr const char* kPluginSignature = "PlugInForVelmor";
inline constexpr const char* kPluginVersion = "1";
inline constexpr const char* kPluginSubVersion = "0";
// Texts are loaded into a buffer of this many characters, as the host always did.
inline constexpr int kStringBufferSize = 200;

// ---- entry and callbacks (one convention everywhere: extern "C", System V)
extern "C" {
// Entry procedure of a plug-in: Msg takes a pm* value, Data and Size describe that message's
// record, and the outcome is written through Result.
typedef void (*TPluginEntryProc)(int32_t Msg, void* Data, int32_t Size, int32_t* Result);
// Data and Size are passed by address, so a service can return a pointer and a size as well as
// take them.
typedef void (*THostServiceProc)(void* Context, int32_t Service, void** Data, int32_t* Size, int32_t* Result);
// Command takes a pc* value.
typedef void (*TProgressProc)(int32_t Command, void* Data, int32_t Size, int32_t* Result);
}

// ---- messages
inline constexpr int32_t pmAbout = 1;
// Message numbers passed as Msg to the entry procedure.
inline constexpr int32_t pmInitialize = 2;
inline constexpr int32_t pmExecute = 3;
inline constexpr int32_t pmGetInfo = 4;

// ---- operations and data kinds
inline constexpr int32_t poProcess = 0;
// Operation and DataKind values of THostPluginInterfaceRecord; poProcess is 0, so a zeroed record
// asks for processing.
inline constexpr int32_t poOpen = 1;
inline constexpr int32_t poSave = 2;
inline constexpr int32_t pkWaveObject = 1;
inline constexpr int32_t pkAboutData = 2;
inline constexpr int32_t kInterfaceVersion = 1;

// ---- capability flags of TPluginInfoRecord
inline constexpr uint32_t pfOpen = 0x1;
// The three low bits name the operations a plug-in offers. The two top bits, 30 and 31, are
// separate flags for the save and open filters and can be tested apart from the operation bits.
inline constexpr uint32_t pfSave = 0x2;
inline constexpr uint32_t pfProcess = 0x4;
inline constexpr uint32_t pfSaveFilterFirst = 0x40000000u;
inline constexpr uint32_t pfOpenFilterFirst = 0x80000000u;

// ---- result codes: processing
inline constexpr int32_t prOK = 0;
// Result codes are numbered per operation, so one value means different things: 1 is prFailed,
// prOpenFailed or prSaveFailed, and 2 is prCancelled, prFileNotFound or prCannotCreateFile. A code
// can only be read together with the operation asked for. prUnsupportedKind (255) is shared by
// open and save and clashes with no other code.
inline constexpr int32_t prFailed = 1;
inline constexpr int32_t prCancelled = 2;
inline constexpr int32_t prAborted = 3;
// open
inline constexpr int32_t prOpenFailed = 1;
inline constexpr int32_t prFileNotFound = 2;
inline constexpr int32_t prCheckFileAttributes = 3;
inline constexpr int32_t prCannotOpenFile = 4;
inline constexpr int32_t prHeaderReadError = 5;
inline constexpr int32_t prInvalidFile = 6;
inline constexpr int32_t prOutOfMemory = 7;
inline constexpr int32_t prOpenCancelled = 8;
// save
inline constexpr int32_t prSaveFailed = 1;
inline constexpr int32_t prCannotCreateFile = 2;
inline constexpr int32_t prHeaderWriteError = 3;
inline constexpr int32_t prChunkWriteError = 4;
inline constexpr int32_t prDataWriteError = 5;
inline constexpr int32_t prSaveCancelled = 6;
// open and save
inline constexpr int32_t prUnsupportedKind = 255;

// ---- host services
inline constexpr int32_t hsGetMem = 1;
// Service numbers passed as Service to THostServiceProc, running from 1 to 25 without gaps.
inline constexpr int32_t hsFreeMem = 2;
inline constexpr int32_t hsReallocMem = 3;
inline constexpr int32_t hsShowAbout = 4;
inline constexpr int32_t hsReadBlock = 5;
inline constexpr int32_t hsWriteBlock = 6;
inline constexpr int32_t hsQueryUndoSize = 7;
inline constexpr int32_t hsBeginUndo = 8;
inline constexpr int32_t hsWriteUndoData = 9;
inline constexpr int32_t hsCopyWaveToUndo = 10;
inline constexpr int32_t hsBeginRedo = 11;
inline constexpr int32_t hsWriteRedoData = 12;
inline constexpr int32_t hsCopyWaveToRedo = 13;
inline constexpr int32_t hsNotifyWaveMemoryChange = 14;
inline constexpr int32_t hsNotifyWaveRegionAndFormat = 15;
inline constexpr int32_t hsGetTempFileName = 16;
inline constexpr int32_t hsNotifyWaveDataChange = 17;
inline constexpr int32_t hsPurgeUndo = 18;
inline constexpr int32_t hsNotifyFileExtraInformation = 19;
inline constexpr int32_t hsCreatePreview = 20;
inline constexpr int32_t hsFreePreview = 21;
inline constexpr int32_t hsGetPlayState = 22;
inline constexpr int32_t hsPreviewControl = 23;
inline constexpr int32_t hsProcessMessages = 24;
// A message box the host shows for an I/O plug-in, which has no window of its own (TPlugInMessageRecord).
inline constexpr int32_t hsShowMessage = 25;
inline constexpr int32_t mkInformation = 0;
inline constexpr int32_t mkWarning = 1;
inline constexpr int32_t mkError = 2;

// ---- progress commands and states
inline constexpr int32_t pcShow = 1;
// Progress commands start at 1, while progress states start at 0, so psRunning is the value of a
// zeroed state.
inline constexpr int32_t pcHide = 2;
inline constexpr int32_t pcReset = 3;
inline constexpr int32_t pcSetPosition = 4;
inline constexpr int32_t pcSetText = 5;
inline constexpr int32_t pcGetState = 6;
inline constexpr int32_t psRunning = 0;
inline constexpr int32_t psPaused = 1;
inline constexpr int32_t psResumed = 2;
inline constexpr int32_t psCancelled = 3;

// ---- undo modes
inline constexpr int32_t umFormat = 1;
// umFormatAndData and the three range modes go with the undo headers whose sizes are fixed further
// down.
inline constexpr int32_t umFormatAndData = 2;
inline constexpr int32_t umInPlace = 3;
inline constexpr int32_t umRangeUndo = 4;
inline constexpr int32_t umRangeRedo = 5;
inline constexpr int32_t umRangeReplace = 6;

// ---- preview commands
inline constexpr int32_t pvPlay = 1;
inline constexpr int32_t pvPause = 2;
inline constexpr int32_t pvResume = 3;
inline constexpr int32_t pvStop = 4;

// ---- play states
inline constexpr int32_t plsStarting = 1;
inline constexpr int32_t plsPlaying = 2;
inline constexpr int32_t plsPaused = 3;
inline constexpr int32_t plsEnded = 4;
inline constexpr int32_t plsPositionDone = 5;
inline constexpr int32_t plsFinished = 6;

// ---- records
struct THostPluginInterfaceRecord {
    // Fields are in layout order. Pad0, Pad1 and Pad2 keep the next pointer or VStr on an 8-byte
    // boundary, and Pad3 rounds the record up to 88 bytes.
    int32_t Version;
    int32_t Pad0;
    TProgressProc ProgressCallback;
    THostServiceProc HostCallback;
    void* Context;
    int32_t Operation;
    int32_t Result;
    int32_t DataKind;
    int32_t Pad1;
    void* Data;
    int32_t DataSize;
    int32_t Pad2;
    // One 8-byte pointer; copying the record copies the VStr, which adds a reference rather than
    // duplicating the text.
    VStr HostExeName;
    void* ParentWindow; // the host's main QWidget, valid during the call
    int32_t Reserved;
    int32_t Pad3;
};

struct TPluginInfoRecord {
    const void* Instance; // the library's own resource table
    int32_t InfoVersion;
    uint32_t Flags;
    // ShortStr fields have 1-byte alignment and take 1 + (3N+1)/2 bytes: 76 for N=50, 46 for 30,
    // 91 for 60 and 22 for 14. They follow each other from offset 16 with no padding, so the
    // record ends at 458 + 22 = 480.
    ShortStr<50> FileTypeDescription;
    ShortStr<30> ExtensionMasks;
    ShortStr<30> MenuGroup;
    ShortStr<30> MenuCaption;
    ShortStr<60> MenuHint;
    ShortStr<30> AboutCaption;
    ShortStr<60> ToolButtonHint;
    ShortStr<14> GlyphName;
};

// Five VStr handles of 8 bytes each, 40 bytes in all.
struct THostProcAboutData {
    VStr HostExeName;
    VStr AboutName;
    VStr AboutVersion;
    VStr AboutCopyright;
    VStr AboutComment;
};

struct TProgressDlgShowRecord {
    int32_t Min;
    int32_t Max; // Min = Max: unknown length
    VStr Caption;
};

// WaveIndex and Position fill the first 8 bytes, so Buffer lands at offset 8 without padding.
struct TWaveBlockRecord {
    int32_t WaveIndex;
    uint32_t Position;
    void* Buffer;
};

// Pad0 follows the one-byte SkipUndo and brings the record to 12 bytes.
struct TUndoSizeQueryRecord {
    uint32_t UndoSize;
    uint32_t RedoSize;
    uint8_t SkipUndo;
    uint8_t Pad0[3];
};

struct TUndoRedoInfoRecord {
    int32_t Mode;
    int32_t Pad0;
    VStr Caption;
    int32_t DataSize;
    int32_t Pad1;
    const void* Header;
    int32_t HeaderSize;
    int32_t Pad2;
};

struct TUndoRedoBlockRecord {
    int32_t DataSize;
    int32_t Pad0;
    const void* Buffer;
    int32_t Length;
    int32_t Pad1;
};

struct TUndoRedoWaveRangeRecord {
    int32_t WaveIndex;
    int32_t DataSize;
    uint32_t Start;
    uint32_t Length;
};

// FreeOldData is a single byte, and Pad0 fills the record out to a 4-byte boundary.
struct TNotifyWaveMemoryChangeRecord {
    int32_t WaveIndex;
    uint32_t DataLength;
    void* Data;
    uint32_t BufferSize;
    uint8_t FreeOldData;
    uint8_t Pad0[3];
};

struct TNotifyWaveRegionAndFormatRecord {
    int32_t WaveIndex;
    int32_t Pad0;
    // Three pointers to records from WaveObjectRecords.h; Pad0 puts the first one at offset 8.
    TWaveRegionRecord* Region;
    TWaveViewRecord* View;
    TWaveFormatRecord* Format;
};

// Count sits between two VStr handles, so Pad0 keeps Extension at offset 16.
struct TGetTempFileNameRecord {
    VStr Prefix;
    int32_t Count;
    int32_t Pad0;
    VStr Extension;
    VStr FileName;
};

struct TNotifyWaveDataChangeRecord {
    int32_t WaveIndex;
    uint32_t DataLength;
    // The two 4-byte fields fill offsets 0 to 7, so this VStr and the Data pointer after it stay
    // 8-aligned.
    VStr DataFileName;
    void* Data;
    uint32_t BufferSize;
    uint8_t InMemory;
    uint8_t Pad0[3];
};

struct TNotifyFileExtraInformationRecord {
    int32_t WaveIndex;
    int32_t Pad0;
    VStr Text;
};

struct TPlugInMessageRecord {
    int32_t Kind; // mkInformation, mkWarning, mkError
    int32_t Pad0;
    VStr Caption;
    VStr Text;
};

// A 4-byte command, the one-byte Done and three pad bytes make 8 bytes.
struct TPreviewControlRecord {
    int32_t Command;
    uint8_t Done;
    uint8_t Pad0[3];
};

// ---- sizes handed across the boundary
inline constexpr int32_t kInterfaceRecordSize = sizeof(THostPluginInterfaceRecord);
inline constexpr int32_t kWaveObjectDataSize = sizeof(TWaveObjectInfoAndData);
inline constexpr int32_t kAboutDataSize = sizeof(THostProcAboutData);
// Undo stream headers: region to restore, view to restore, then the region to overwrite (range modes) or
// 32 unread bytes and the format to restore (format-and-data mode).
inline constexpr int32_t kUndoFormatSize = sizeof(TWaveFormatRecord);
// Two regions and a view take 128 bytes. The format-and-data header adds
// sizeof(TWaveFormatRecord), and the assert pins that at 148, so TWaveFormatRecord is 20 bytes.
inline constexpr int32_t kUndoRangeHeaderSize = 2 * sizeof(TWaveRegionRecord) + sizeof(TWaveViewRecord);
inline constexpr int32_t kUndoFormatAndDataHeaderSize = kUndoRangeHeaderSize + sizeof(TWaveFormatRecord);
static_assert(kUndoRangeHeaderSize == 128 && kUndoFormatAndDataHeaderSize == 148);

// Each VLM_CHECK_OFFSET line ties a field to its byte offset; pad fields are left unchecked, and
// their place follows from their neighbours.
static_assert(sizeof(THostPluginInterfaceRecord) == 88);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Version, 0);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, ProgressCallback, 8);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, HostCallback, 16);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Context, 24);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Operation, 32);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Result, 36);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, DataKind, 40);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Data, 48);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, DataSize, 56);
// HostExeName starts right after Pad2 (60 to 63), and its 8 bytes end at 72, where ParentWindow
// begins.
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, HostExeName, 64);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, ParentWindow, 72);
VLM_CHECK_OFFSET(THostPluginInterfaceRecord, Reserved, 80);

static_assert(sizeof(TPluginInfoRecord) == 480);
VLM_CHECK_OFFSET(TPluginInfoRecord, Instance, 0);
VLM_CHECK_OFFSET(TPluginInfoRecord, InfoVersion, 8);
VLM_CHECK_OFFSET(TPluginInfoRecord, Flags, 12);
VLM_CHECK_OFFSET(TPluginInfoRecord, FileTypeDescription, 16);
VLM_CHECK_OFFSET(TPluginInfoRecord, ExtensionMasks, 92);
VLM_CHECK_OFFSET(TPluginInfoRecord, MenuGroup, 138);
VLM_CHECK_OFFSET(TPluginInfoRecord, MenuCaption, 184);
VLM_CHECK_OFFSET(TPluginInfoRecord, MenuHint, 230);
// 321 = 230 + 91: the 91-byte MenuHint leaves the next field at an odd offset, which is allowed
// because ShortStr needs no alignment.
VLM_CHECK_OFFSET(TPluginInfoRecord, AboutCaption, 321);
VLM_CHECK_OFFSET(TPluginInfoRecord, ToolButtonHint, 367);
VLM_CHECK_OFFSET(TPluginInfoRecord, GlyphName, 458);

static_assert(sizeof(THostProcAboutData) == 40);
VLM_CHECK_OFFSET(THostProcAboutData, HostExeName, 0);
VLM_CHECK_OFFSET(THostProcAboutData, AboutName, 8);
VLM_CHECK_OFFSET(THostProcAboutData, AboutVersion, 16);
VLM_CHECK_OFFSET(THostProcAboutData, AboutCopyright, 24);
VLM_CHECK_OFFSET(THostProcAboutData, AboutComment, 32);

static_assert(sizeof(TProgressDlgShowRecord) == 16);
VLM_CHECK_OFFSET(TProgressDlgShowRecord, Min, 0);
VLM_CHECK_OFFSET(TProgressDlgShowRecord, Max, 4);
VLM_CHECK_OFFSET(TProgressDlgShowRecord, Caption, 8);

static_assert(sizeof(TWaveBlockRecord) == 16);
VLM_CHECK_OFFSET(TWaveBlockRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TWaveBlockRecord, Position, 4);
VLM_CHECK_OFFSET(TWaveBlockRecord, Buffer, 8);

// 12, not 16: the record holds no 8-byte field, so its alignment is 4.
static_assert(sizeof(TUndoSizeQueryRecord) == 12);
VLM_CHECK_OFFSET(TUndoSizeQueryRecord, UndoSize, 0);
VLM_CHECK_OFFSET(TUndoSizeQueryRecord, RedoSize, 4);
VLM_CHECK_OFFSET(TUndoSizeQueryRecord, SkipUndo, 8);

static_assert(sizeof(TUndoRedoInfoRecord) == 40);
VLM_CHECK_OFFSET(TUndoRedoInfoRecord, Mode, 0);
VLM_CHECK_OFFSET(TUndoRedoInfoRecord, Caption, 8);
VLM_CHECK_OFFSET(TUndoRedoInfoRecord, DataSize, 16);
VLM_CHECK_OFFSET(TUndoRedoInfoRecord, Header, 24);
VLM_CHECK_OFFSET(TUndoRedoInfoRecord, HeaderSize, 32);

static_assert(sizeof(TUndoRedoBlockRecord) == 24);
VLM_CHECK_OFFSET(TUndoRedoBlockRecord, DataSize, 0);
VLM_CHECK_OFFSET(TUndoRedoBlockRecord, Buffer, 8);
VLM_CHECK_OFFSET(TUndoRedoBlockRecord, Length, 16);

static_assert(sizeof(TUndoRedoWaveRangeRecord) == 16);
VLM_CHECK_OFFSET(TUndoRedoWaveRangeRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TUndoRedoWaveRangeRecord, DataSize, 4);
VLM_CHECK_OFFSET(TUndoRedoWaveRangeRecord, Start, 8);
VLM_CHECK_OFFSET(TUndoRedoWaveRangeRecord, Length, 12);

// 24 = WaveIndex 4 + DataLength 4 + Data 8 + BufferSize 4 + FreeOldData 1 + 3 pad bytes.
static_assert(sizeof(TNotifyWaveMemoryChangeRecord) == 24);
VLM_CHECK_OFFSET(TNotifyWaveMemoryChangeRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TNotifyWaveMemoryChangeRecord, DataLength, 4);
VLM_CHECK_OFFSET(TNotifyWaveMemoryChangeRecord, Data, 8);
VLM_CHECK_OFFSET(TNotifyWaveMemoryChangeRecord, BufferSize, 16);
VLM_CHECK_OFFSET(TNotifyWaveMemoryChangeRecord, FreeOldData, 20);

static_assert(sizeof(TNotifyWaveRegionAndFormatRecord) == 32);
VLM_CHECK_OFFSET(TNotifyWaveRegionAndFormatRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TNotifyWaveRegionAndFormatRecord, Region, 8);
VLM_CHECK_OFFSET(TNotifyWaveRegionAndFormatRecord, View, 16);
VLM_CHECK_OFFSET(TNotifyWaveRegionAndFormatRecord, Format, 24);

static_assert(sizeof(TGetTempFileNameRecord) == 32);
VLM_CHECK_OFFSET(TGetTempFileNameRecord, Prefix, 0);
VLM_CHECK_OFFSET(TGetTempFileNameRecord, Count, 8);
VLM_CHECK_OFFSET(TGetTempFileNameRecord, Extension, 16);
VLM_CHECK_OFFSET(TGetTempFileNameRecord, FileName, 24);

// 32 = 4 + 4 + DataFileName 8 + Data 8 + BufferSize 4 + InMemory 1 + 3 pad bytes.
static_assert(sizeof(TNotifyWaveDataChangeRecord) == 32);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, DataLength, 4);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, DataFileName, 8);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, Data, 16);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, BufferSize, 24);
VLM_CHECK_OFFSET(TNotifyWaveDataChangeRecord, InMemory, 28);

static_assert(sizeof(TNotifyFileExtraInformationRecord) == 16);
VLM_CHECK_OFFSET(TNotifyFileExtraInformationRecord, WaveIndex, 0);
VLM_CHECK_OFFSET(TNotifyFileExtraInformationRecord, Text, 8);

static_assert(sizeof(TPlugInMessageRecord) == 24);
VLM_CHECK_OFFSET(TPlugInMessageRecord, Kind, 0);
VLM_CHECK_OFFSET(TPlugInMessageRecord, Caption, 8);
VLM_CHECK_OFFSET(TPlugInMessageRecord, Text, 16);

static_assert(sizeof(TPreviewControlRecord) == 8);
VLM_CHECK_OFFSET(TPreviewControlRecord, Command, 0);
VLM_CHECK_OFFSET(TPreviewControlRecord, Done, 4);
