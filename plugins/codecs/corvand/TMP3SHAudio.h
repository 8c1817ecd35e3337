#pragma once
// The structure of an MPEG audio file: the first confirmed frame header (a second valid header one frame later), a
// Xing VBR header behind it, the duration, and the 128-byte ID3v1 tag at the end, which it reads, writes and removes.
//
// Rules:
// - The search reads through a buffer from the start of the file, or from behind an ID3v2 tag (its synchsafe size),
//   and stops at ScanLimit when that is set. A header whose next frame does not begin with a valid header is
//   skipped; the search goes on one byte after it.
// - A "Xing" header with a frame count above 0 gives the duration and the average frame length; without a count the
//   estimate from the bit rate stays.
// - ID3v1 texts are code page 936 (GBK) when the bytes are valid GBK, else Latin-1, each cut at its first NUL. The
//   comment of a v1.1 tag (byte 125 is 0) is bytes 97-124 and byte 126 its track; otherwise the comment has 30 bytes
//   and the track is 0. Written texts are GBK cut at their field's width on a character boundary; a track above 0
//   makes the tag v1.1 (a comment of at most 28 bytes).
// - Analyze answers 0 when a frame was confirmed, else -1 (also for any read error); on a failure OnError, when set,
//   gives the answer instead, and its Retry (4) analyses again. WriteTag and RemoveTag answer -1 for a missing file,
//   else 0 or the error number of the write; both analyse the file again afterwards.

#include "MP3Header.h"

#include <functional>
#include <string>

namespace velmor::corvand {

class TByteWindow;

class TMP3SHAudio : public TMP3Fields {
public:
    TMP3SHAudio();

    using TErrorHandler = std::function<int(const TMP3SHAudio&)>;

    std::string ID; // "TAG" after reading a tag, "BAD" after clearing
    std::string Title, Artist, Album, Year, Comment;
    uint8_t Genre = 255;
    uint8_t Track = 0;
    std::string VolumeLabel; // no drive labels here: stays empty
    int64_t FileAttr = 0;    // the file's mode bits
    bool AutoAnalyze = true;
    TErrorHandler OnError;
    int64_t ScanLimit = 0; // 0: no limit
    std::string DefaultArtist = "Unknown Artist";
    std::string DefaultTitle = "Unknown Title";
    int64_t HeaderPosition = 0;

    void SetFileName(const std::string& name);
    const std::string& GetFileName() const { return FFileName; }
    int Analyze();
    bool IsValid() const { return IsValidHeader(*this); }
    bool HasTag() const { return ID == "TAG"; }
    void ClearTag();

    std::string GetArtist() const;
    std::string GetTitle() const;
    void SetTitle(const std::string& text);
    void SetArtist(const std::string& text);
    void SetAlbum(const std::string& text);
    void SetComment(const std::string& text);
    void SetYear(const std::string& text);
    void SetGenre(uint8_t genre) { Genre = genre; }
    void SetTrack(uint8_t track) { Track = track; }

    std::string GetVersionText() const { return VersionText(Version); }
    std::string GetLayerText() const { return LayerText(Layer); }
    std::string GetModeText() const { return ModeText(Mode); }
    std::string GetGenreText() const;
    std::string GetCopyrightText(const std::string& yes, const std::string& no) const;
    std::string GetOriginalText(const std::string& yes, const std::string& no) const;
    TTimeOfDay GetDuration() const { return SecondsToTime(Duration); }

    int WriteTag();
    int RemoveTag();

private:
    int analyzeOnce();
    bool findFrame(TByteWindow& file);
    void readXing(TByteWindow& file);
    void readTag(TByteWindow& file);

    std::string FFileName;
};

// The owner window of the boxes the stream reader shows (Corvand sets the host's window at each call).
void SetMessageBoxOwner(void* window);
// "Error openning file: " and the file name in an Abort/Retry/Ignore box; the button pressed (3, 4 or 5).
int ShowOpenError(const TMP3SHAudio& audio);

} // namespace velmor::corvand
