#pragma once
// What a plug-in library exports in place of a Windows string table, bitmap resources and export ordinals:
// exactly two symbols, VelmorResources and VelmorEntries. The host reaches them through the module layer.

#include "VelmorPlugInCommon.h"

#include <cstdint>

extern "C" {

struct VlmStringResource {
    uint32_t Id;
    const char* Text; // UTF-8, NUL-terminated
};

struct VlmBitmapResource {
    const char* Name;           // compared without regard to case
    const unsigned char* Bytes; // an image file (BMP, PNG, PPM) as it stands on disk
    uint32_t Size;
};

inline constexpr uint32_t kVlmResourceMagic = 0x524D4C56; // "VLMR"
inline constexpr uint32_t kVlmResourceVersion = 1;

struct VlmResourceTable {
    uint32_t Magic;
    uint32_t Version;
    uint32_t StringCount;
    uint32_t BitmapCount;
    const VlmStringResource* Strings;
    const VlmBitmapResource* Bitmaps;
};

struct VlmEntryTable {
    uint32_t Count;
    const TPluginEntryProc* Entries; // Entries[i - 1] is ordinal i; nullptr: ordinal not exported
};

// The ELF note that carries a library's four version numbers, readable without loading the library.
inline constexpr uint32_t kVlmVersionNoteNameSize = 7; // "Velmor" and its NUL
inline constexpr uint32_t kVlmVersionNoteDescSize = 8;
inline constexpr uint32_t kVlmVersionNoteType = 1;
inline constexpr const char* kVlmVersionNoteSection = ".note.velmor.version";

struct VlmVersionNote {
    uint32_t NameSize;
    uint32_t DescSize;
    uint32_t Type;
    char Name[8];
    uint16_t Numbers[4]; // major, minor, release, build
};
static_assert(sizeof(VlmVersionNote) == 28);

// Made by velmor_add_plugin() for every plug-in.
extern const VlmBitmapResource VlmBitmaps[];
extern const uint32_t VlmBitmapCount;

} // extern "C"

#define VLM_EXPORT __attribute__((visibility("default")))

// Defined in each plug-in by VLM_PLUGIN_RESOURCES; its address is the Instance a plug-in reports in TPluginInfoRecord.
extern "C" VLM_EXPORT const VlmResourceTable VelmorResources;
extern "C" VLM_EXPORT const VlmEntryTable VelmorEntries;

// VLM_PLUGIN_RESOURCES({8000, "PlugInForVelmor"}, {8001, "1"}, ...): the library's string table.
#define VLM_PLUGIN_RESOURCES(...)                                                                                      \
    namespace {                                                                                                        \
    const VlmStringResource vlmStrings[] = {__VA_ARGS__};                                                              \
    }                                                                                                                  \
    extern "C" const VlmResourceTable VelmorResources = {                                                              \
        kVlmResourceMagic, kVlmResourceVersion, sizeof(vlmStrings) / sizeof(vlmStrings[0]),                            \
        VlmBitmapCount,    vlmStrings,          VlmBitmaps};

// The signature every plug-in carries, for a library with `count` entries.
#define VLM_SIGNATURE(count)                                                                                           \
    {kSignatureId, kPluginSignature}, {kVersionId, kPluginVersion}, {kSubVersionId, kPluginSubVersion}, {              \
        kEntryCountId, #count                                                                                          \
    }

// VLM_PLUGIN_ENTRIES(Entry1, Entry2, ...): entry i is ordinal i.
#define VLM_PLUGIN_ENTRIES(...)                                                                                        \
    namespace {                                                                                                        \
    const TPluginEntryProc vlmEntries[] = {__VA_ARGS__};                                                               \
    }                                                                                                                  \
    extern "C" const VlmEntryTable VelmorEntries = {sizeof(vlmEntries) / sizeof(vlmEntries[0]), vlmEntries};
