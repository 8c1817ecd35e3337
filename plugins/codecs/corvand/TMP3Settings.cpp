/*
 * visit is one template that both Writer and Reader walk, so the order of its calls fixes the
 * positions 1..38. Adding a call in the middle shifts every later position in stored presets.
 * Writer appends each value as text and ignores fallbacks and ranges. Reader takes positions in
 * turn, checks them and clamps them. MakeLameConfig then turns the settings into the encoder
 * record for one document format.
 */
#include "TMP3Settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velmor::corvand {

namespace {

// One walk over the 38 positions for writing and reading alike.
template <class Visitor> void visit(TMP3Settings& s, Visitor& v) {
    // The arguments are the fallback, the minimum and the maximum; only Reader uses them.
    v.integer(s.Bitrate, 128, 8, 320);
    v.byte(s.Mode, 1, 0, 3);
    v.byte(s.Optimization, 2, 0, 3);
    v.flag(s.CRC, false);
    for (const uint8_t bit : {kFlagOriginal, kFlagCopyright, kFlagPrivate}) {
        bool on = s.HeaderFlags & bit;
        v.flag(on, false);
        s.HeaderFlags = uint8_t(on ? s.HeaderFlags | bit : s.HeaderFlags & ~bit);
    }
    v.flag(s.VBR, false);
    v.integer(s.VBRQuality, 4, 0, 9);
    v.integer(s.VBRMaxBitrate, 320, 8, 320);
    v.flag(s.DisableVBRTag, false);
    v.flag(s.VBRStrictMinimum, false);
    v.flag(s.ABR, false);
    // The fallback is the Bitrate read at position 1, so a missing ABR rate follows the main rate.
    v.integer(s.ABRBitrate, s.Bitrate, 8, 320);
    v.byte(s.ATH, 2, 0, 2);
    v.flag(s.BlockTypesDiffer, false);
    v.flag(s.DisableFiltering, false);
    v.flag(s.NoBitReservoir, false);
    v.flag(s.NoShortBlocks, false);
    v.flag(s.StrictISO, false);
    v.byte(s.Resample, 0, 0, 6);
    v.flag(s.HighPass, false);
    // Numbers have no fallback and no range: an unreadable text keeps the present value.
    v.number(s.HighPassFrequency);
    v.flag(s.HighPassWidthEnabled, false);
    v.number(s.HighPassWidth);
    v.flag(s.LowPass, false);
    v.number(s.LowPassFrequency);
    v.flag(s.LowPassWidthEnabled, false);
    v.number(s.LowPassWidth);
    v.flag(s.UseID3V1Tag, true);
    // Positions 31..36 are stored as texts and read back without checks.
    for (std::string* t : {&s.ID3V1Tag.Title, &s.ID3V1Tag.Artist, &s.ID3V1Tag.Album, &s.ID3V1Tag.Year,
                           &s.ID3V1Tag.Track, &s.ID3V1Tag.Comment})
        v.text(*t);
    // The fallback is the present genre, so a bad genre text changes nothing.
    v.integer(s.ID3V1Tag.GenreIndex, s.ID3V1Tag.GenreIndex, 0, 125);
    // Position 38 holds only the level. It is rebuilt as a word on every walk, so level 5 becomes
    // 0xFA05.
    int q = s.QualityLevel();
    v.integer(q, 5, 0, 9);
    s.Quality = TMP3Settings::MakeQualityWord(q);
}

struct Writer {
    const TSettingsSink& sink;
    void integer(int& value, int, int, int) { sink.Add(QString::number(value)); }
    void byte(uint8_t& value, int, int, int) { sink.Add(QString::number(value)); }
    void flag(bool& value, bool) { sink.Add(value ? QStringLiteral("1") : QStringLiteral("0")); }
    // QString::number ignores the locale, and 15 significant digits keep values such as 15000.5 as
    // they are.
    void number(double& value) { sink.Add(QString::number(value, 'g', 15)); }
    void text(std::string& value) { sink.Add(QString::fromStdString(value)); }
};

struct Reader {
    const TSettingsSource& source;
    int position = 1;
    // Each call takes the next position, matching the order of the calls in visit.
    QString next() { return source.Value(position++); }
    void integer(int& value, int fallback, int min, int max) {
        const std::string t = next().trimmed().toStdString();
        int v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed text must be an integer, so "12x", "" and "+5" give the fallback. The
        // result is then clamped: "999" for Bitrate gives 320.
        value = std::clamp(ec == std::errc() && end == t.data() + t.size() && !t.empty() ? v : fallback, min, max);
    }
    void byte(uint8_t& value, int fallback, int min, int max) {
        // v only carries the type; integer always overwrites it.
        int v = value;
        integer(v, fallback, min, max);
        value = uint8_t(v);
    }
    void flag(bool& value, bool fallback) {
        const QString t = next();
        // Only the exact texts "1" and "0" count; " 1" or "true" give the fallback.
        value = t == QLatin1String("1") ? true : t == QLatin1String("0") ? false : fallback;
    }
    void number(double& value) {
        QString t = next().trimmed();
        // A comma becomes a dot, so "1,5" reads as 1.5; from_chars itself ignores the locale.
        t.replace(',', '.');
        const std::string s = t.toStdString();
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) value = v;
    }
    void text(std::string& value) { value = next().toStdString(); }
};

// The record takes -1 for on and 0 for off.
int32_t flag(bool on) { return on ? -1 : 0; }

} // namespace

void WriteSettings(const TMP3Settings& settings, const TSettingsSink& sink) {
    // visit takes a non-const object and rewrites HeaderFlags and Quality, so it walks a copy and
    // the const argument stays untouched.
    TMP3Settings copy = settings;
    Writer writer{sink};
    visit(copy, writer);
}

void ReadSettings(TMP3Settings& settings, const TSettingsSource& source) {
    Reader reader{source};
    visit(settings, reader);
}

BE_CONFIG MakeLameConfig(const TMP3Settings& s, const TWaveFormatRecord& format) {
    BE_CONFIG c;
    // Zeroing leaves every field not set below at 0, such as dwEmphasis.
    std::memset(&c, 0, sizeof c);
    c.dwConfig = BE_CONFIG_LAME;
    c.dwStructVersion = 1;
    c.dwStructSize = sizeof(BE_CONFIG);
    c.dwSampleRate = format.SamplesPerSec;
    // 96000 Hz gives 48000 and 4000 Hz gives 8000; 44100 gives 0.
    c.dwReSampleRate = format.SamplesPerSec > 48000 ? 48000 : format.SamplesPerSec < 8000 ? 8000 : 0;
    // A stored mode above 3 falls back to joint stereo before the channel rules.
    int32_t mode = s.Mode <= 3 ? s.Mode : BE_MP3_MODE_JSTEREO;
    if (format.Channels == 1)
        mode = BE_MP3_MODE_MONO;
    else if (mode == BE_MP3_MODE_MONO)
        mode = BE_MP3_MODE_JSTEREO;
    c.nMode = mode;
    c.dwBitrate = uint32_t(s.Bitrate);
    c.dwMaxBitrate = uint32_t(s.VBRMaxBitrate);
    // Only 1..3 pass as presets; any other value gives 0 (none).
    c.nPreset = s.Optimization >= 1 && s.Optimization <= 3 ? s.Optimization : 0;
    c.dwMpegVersion = 1;
    c.bPrivate = flag(s.HeaderFlags & kFlagPrivate);
    c.bCRC = flag(s.CRC);
    c.bCopyright = flag(s.HeaderFlags & kFlagCopyright);
    c.bOriginal = flag(s.HeaderFlags & kFlagOriginal);
    // This flag takes 1, not -1.
    c.bWriteVBRHeader = s.DisableVBRTag ? 0 : 1;
    c.bEnableVBR = flag(s.VBR);
    c.nVBRQuality = s.VBR ? s.VBRQuality : 0;
    // The rate goes in bit/s: 128 kbit/s becomes 128000.
    c.dwVbrAbr_bps = s.ABR ? uint32_t(s.ABRBitrate) * 1000 : 0;
    c.nVbrMethod = 0;
    c.bNoRes = flag(s.NoBitReservoir);
    c.bStrictIso = flag(s.StrictISO);
    c.nQuality = s.Quality;
    return c;
}

} // namespace velmor::corvand
