#pragma once
// Corvand's encoder options, kept between saves of one run and in section "MP3" of CORVAND.INI: the 38 preset
// positions in their fixed order, and the encoder configuration record made from them for a document's format.
//
// Rules:
// - Positions 1..38 are written as texts ("1"/"0" for flags, numbers without locale); a value that does not read
//   back keeps the default, or the present value where the default is "unchanged" (the filter frequencies and
//   widths, the genre). Numbers outside their range are brought into it.
// - `Quality` is a word: low byte q, high byte its bitwise complement.
// - The record: output rate 48000 above 48000 Hz, 8000 below 8000 Hz, else 0 (the encoder decides); the mode of a
//   mono document is always mono and a stereo document is never encoded as mono; the VBR quality only with VBR, the
//   ABR rate in bit/s only with ABR; the VBR header flag is 1 unless the tag is disabled, other flags are -1/0.

#include "UnitLAMEInterface.h"
#include "VelmorPlugInCommon.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace velmor::corvand {

inline constexpr int kSettingsCount = 38;
inline constexpr uint8_t kFlagOriginal = 1, kFlagCopyright = 2, kFlagPrivate = 4;

struct TID3V1Tag {
    std::string Title, Artist, Album, Year, Track, Comment;
    int GenreIndex = 0;
    bool operator==(const TID3V1Tag&) const = default;
};

struct TMP3Settings {
    int Bitrate = 128;
    uint8_t Mode = 1;
    uint8_t Optimization = 2;
    bool CRC = false;
    uint8_t HeaderFlags = 0;
    bool VBR = false;
    int VBRQuality = 4;
    int VBRMaxBitrate = 320;
    bool DisableVBRTag = false;
    bool VBRStrictMinimum = false;
    bool ABR = false;
    int ABRBitrate = 128;
    uint8_t ATH = 2;
    bool BlockTypesDiffer = false;
    bool DisableFiltering = false;
    bool NoBitReservoir = false;
    bool NoShortBlocks = false;
    bool StrictISO = false;
    uint8_t Resample = 0;
    bool HighPass = false;
    double HighPassFrequency = 0;
    bool HighPassWidthEnabled = false;
    double HighPassWidth = 0;
    bool LowPass = false;
    double LowPassFrequency = 0;
    bool LowPassWidthEnabled = false;
    double LowPassWidth = 0;
    bool UseID3V1Tag = true;
    TID3V1Tag ID3V1Tag;
    uint16_t Quality = MakeQualityWord(5);

    static constexpr uint16_t MakeQualityWord(int q) { return uint16_t((q & 0xFF) | ((~q & 0xFF) << 8)); }
    int QualityLevel() const { return Quality & 0xFF; }
    bool operator==(const TMP3Settings&) const = default;
};

// Where positions are written to and read from (the preset manager's last-used values or a preset).
struct TSettingsSink {
    std::function<void(const QString&)> Add;
};
struct TSettingsSource {
    std::function<QString(int position)> Value; // empty beyond the stored positions
};

void WriteSettings(const TMP3Settings& settings, const TSettingsSink& sink);
void ReadSettings(TMP3Settings& settings, const TSettingsSource& source);

BE_CONFIG MakeLameConfig(const TMP3Settings& settings, const TWaveFormatRecord& format);

} // namespace velmor::corvand
