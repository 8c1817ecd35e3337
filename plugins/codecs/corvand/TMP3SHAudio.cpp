/*
 * Reads the layout of an MPEG audio file and edits its ID3v1 tag. SetFileName can start Analyze,
 * which repeats analyzeOnce while OnError answers 4 (Retry). analyzeOnce clears the fields, checks
 * that the file is a regular file, and opens it through TByteWindow. It then runs findFrame from
 * behind any ID3v2 tag, readXing on the confirmed header and readTag on the last 128 bytes.
 * WriteTag and RemoveTag change the file and then call Analyze again, so the public fields always
 * reflect the file as it is now. boxOwner is shared by all instances and read only by
 * ShowOpenError.
 */
#include "TMP3SHAudio.h"

#include "CodecLanguage.h"
#include "File.h"
#include "FileStatus.h"
#include "GbkText.h"
#include "RiffInfoTable.h"
#include "Rounding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace velmor::corvand {

// Reads a file through one buffer of 64 KiB, so that the byte-wise search costs one system call per buffer.
class TByteWindow {
public:
    // The size must not be negative, so a size that cannot be read counts as a failed open.
    bool open(const std::string& path) {
        if (!file_.open(path, platform::File::Mode::Read)) return false;
        size_ = file_.size();
        return size_ >= 0;
    }
    int64_t size() const { return size_; }

    // length bytes at offset, all inside the file.
    bool read(int64_t offset, unsigned char* out, int64_t length) {
        // Nothing past the end is read: a 4-byte word at size-3 fails, and findFrame relies on
        // this.
        if (offset < 0 || length < 0 || offset + length > size_) return false;
        // Reads longer than the buffer go straight to the file and leave the buffer as it is.
        if (length > kSize) return file_.readAt(offset, out, length);
        // The buffer is refilled from the requested offset whenever the range is not wholly inside
        // it. With start 0 and 65536 bytes filled, a word at 65533 ends at 65537, so the refill
        // starts at 65533 and a forward scan refills about once per 64 KiB.
        if (offset < start_ || offset + length > start_ + filled_) {
            start_ = offset;
            filled_ = std::min<int64_t>(kSize, size_ - offset);
            if (!file_.readAt(start_, buffer_.data(), filled_)) {
                // A failed refill marks the buffer empty, so the next read refills it instead of
                // using stale bytes.
                filled_ = 0;
                return false;
            }
        }
        std::memcpy(out, buffer_.data() + (offset - start_), size_t(length));
        return true;
    }

    bool word(int64_t offset, uint32_t& value) {
        unsigned char b[4];
        if (!read(offset, b, 4)) return false;
        // The word is big-endian: the bytes FF FB 90 64 give 0xFFFB9064.
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    }

private:
    static constexpr int64_t kSize = 1 << 16;
    platform::File file_;
    int64_t size_ = -1;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(size_t(kSize));
    int64_t start_ = 0, filled_ = 0;
};

namespace {

constexpr int64_t kTagSize = 128;
constexpr int kFieldWidth = 30;
// Set by SetMessageBoxOwner and used as the owner of every error box, whichever instance shows it.
void* boxOwner = nullptr;

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A field's text with trailing blanks and control characters removed.
std::string tagText(const unsigned char* bytes, size_t width, bool trimEnd = true) {
    std::string_view raw(reinterpret_cast<const char*>(bytes), width);
    // Stops at the first NUL, so "Song" followed by zero bytes gives "Song"; with no NUL, find
    // returns npos and the whole field is kept.
    raw = raw.substr(0, raw.find('\0'));
    if (trimEnd)
        while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= ' ') raw.remove_suffix(1);
    return GbkFieldToUtf8(raw);
}

void putText(unsigned char* block, size_t at, const std::string& text, size_t width) {
    // WriteTag zero-fills the block, so the bytes after a shorter text stay 0.
    const std::string bytes = Utf8ToGbkField(text, width);
    std::memcpy(block + at, bytes.data(), bytes.size());
}

int64_t modificationTime(const std::string& path) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    // An unreadable time gives 0 instead of an error.
    if (ec) return 0;
    // The file clock is converted to the system clock, so the value is seconds since the Unix
    // epoch.
    const auto system = std::filesystem::file_time_type::clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Where the audio begins: behind an ID3v2 tag, or at 0.
int64_t audioStart(TByteWindow& file) {
    unsigned char h[10];
    if (!file.read(0, h, 10) || std::memcmp(h, "ID3", 3) != 0) return 0;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        // Each size byte carries 7 bits. For the bytes 00 00 02 01 the size is 2<<7|1 = 257.
        if (h[i] & 0x80) return 0; // not synchsafe: not a tag
        size = size << 7 | h[i];
    }
    // The tag's 10-byte header is added, plus a 10-byte footer when bit 0x10 of the flags byte is
    // set. For size 257 without a footer, the audio starts at 267.
    const int64_t end = 10 + size + ((h[5] & 0x10) ? 10 : 0);
    // A tag that claims to end past the file is ignored, and the search starts at 0.
    return end <= file.size() ? end : 0;
}

} // namespace

// Error boxes are on by default; ClearTag sets the placeholder texts before any file is known.
TMP3SHAudio::TMP3SHAudio() : OnError(ShowOpenError) { ClearTag(); }

void TMP3SHAudio::SetFileName(const std::string& name) {
    // The name is cut to 255 characters, and with AutoAnalyze the file is analysed right away.
    FFileName = name.substr(0, 255);
    if (AutoAnalyze) Analyze();
}

void TMP3SHAudio::ClearTag() {
    ID = "BAD";
    Title = Artist = Album = Comment = "[notag]";
    Year = "    ";
    Genre = 255;
    Track = 0;
    // Resets the inherited header fields too, including FileLength, Duration and FrameLength.
    static_cast<TMP3Fields&>(*this) = TMP3Fields{};
    FileAttr = 0;
    VolumeLabel.clear();
}

// The default is used only when there is no tag and a default is set; a tagged file shows its own
// text even when that text is empty.
std::string TMP3SHAudio::GetArtist() const { return !HasTag() && !DefaultArtist.empty() ? DefaultArtist : Artist; }
std::string TMP3SHAudio::GetTitle() const { return !HasTag() && !DefaultTitle.empty() ? DefaultTitle : Title; }
// Texts are cut to the 30-byte ID3v1 field width (4 for the year) as GBK, on a character boundary.
void TMP3SHAudio::SetTitle(const std::string& text) { Title = CutToGbkWidth(text, kFieldWidth); }
void TMP3SHAudio::SetArtist(const std::string& text) { Artist = CutToGbkWidth(text, kFieldWidth); }
void TMP3SHAudio::SetAlbum(const std::string& text) { Album = CutToGbkWidth(text, kFieldWidth); }
void TMP3SHAudio::SetComment(const std::string& text) { Comment = CutToGbkWidth(text, kFieldWidth); }
void TMP3SHAudio::SetYear(const std::string& text) { Year = CutToGbkWidth(text, 4); }

std::string TMP3SHAudio::GetGenreText() const {
    std::string name;
    GetGenreName(Genre, name);
    return name;
}

std::string TMP3SHAudio::GetCopyrightText(const std::string& yes, const std::string& no) const {
    return IfThenStr(Copyright, yes, no);
}

std::string TMP3SHAudio::GetOriginalText(const std::string& yes, const std::string& no) const {
    return IfThenStr(Original, yes, no);
}

int TMP3SHAudio::Analyze() {
    for (;;) {
        int result = analyzeOnce();
        // Only a failure reaches OnError. Its answer 4 (Retry) repeats the whole analysis; any
        // other answer, such as 3 or 5, is returned in place of -1.
        if (result != 0 && OnError) {
            result = OnError(*this);
            if (result == 4) continue;
        }
        return result;
    }
}

int TMP3SHAudio::analyzeOnce() {
    std::error_code ec;
    // The error_code form of absolute returns an empty path on failure, and an empty name then
    // takes the not-found branch below.
    if (!FFileName.empty()) FFileName = std::filesystem::absolute(FFileName, ec).string();
    // Cleared first, so every failure path leaves the default fields.
    ClearTag();
    const platform::FileStatus status = platform::fileStatus(FFileName);
    if (FFileName.empty() || status.kind != platform::FileKind::Regular) {
        Title = CutToGbkWidth("[not found: " + baseName(FFileName) + "]", kFieldWidth);
        return -1;
    }
    TByteWindow file;
    // Files of 5 bytes or fewer fail before FileLength is set.
    if (!file.open(FFileName) || file.size() <= 5) return -1;
    FileAge = modificationTime(FFileName);
    FileAttr = status.mode;
    FileLength = file.size();
    // FileLength and FileAge are set above because findFrame copies them into its check header.
    const bool found = findFrame(file);
    if (found) readXing(file);
    // The tag is read even when no frame was confirmed.
    readTag(file);
    return found ? 0 : -1;
}

bool TMP3SHAudio::findFrame(TByteWindow& file) {
    const int64_t size = file.size();
    for (int64_t at = audioStart(file); at + 4 <= size; ++at) {
        // ScanLimit is an absolute file offset: with 1000, the last word tried starts at 996.
        if (ScanLimit > 0 && at + 4 > ScanLimit) break;
        uint32_t bits = 0;
        // A read error ends the whole search with false.
        if (!file.word(at, bits)) return false;
        if (!DecodeHeader(bits, *this)) continue;
        HeaderPosition = at;
        const int64_t next = at + FrameLength;
        uint32_t nextBits = 0;
        TMP3Fields confirm;
        confirm.FileLength = FileLength;
        confirm.FileAge = FileAge;
        // The next header must start exactly FrameLength bytes later and be fully inside the file,
        // so a file with only one frame is never confirmed.
        if (FrameLength > 0 && next <= size && file.word(next, nextBits) && DecodeHeader(nextBits, confirm))
            return true;
        DecodeHeader(0, *this); // clears the fields
        // size+1 marks that no header was found, since it lies past any real offset.
        HeaderPosition = size + 1;
    }
    DecodeHeader(0, *this);
    HeaderPosition = size + 1;
    return false;
}

void TMP3SHAudio::readXing(TByteWindow& file) {
    const bool single = Mode == 3;
    // The Xing header lies behind the 4-byte frame header and its side info. Version 1 uses 36
    // bytes for stereo and 21 for mono (mode 3); other versions use 21 and 13. A stereo version-1
    // header at 417 is looked for at 453.
    const int64_t offset = Version == 1 ? (single ? 21 : 36) : (single ? 13 : 21);
    unsigned char x[120] = {};
    const int64_t at = HeaderPosition + offset;
    if (!file.read(at, x, 4) || std::memcmp(x, "Xing", 4) != 0) return;
    // VBR is set as soon as the "Xing" marker is found, even when the fields after it are missing.
    VBR = true;
    if (!file.read(at + 4, x + 4, 8)) return;
    const uint32_t flags = GetInt24BE(x + 4);
    // The frame count at bytes 8..11 is used only when flag bit 0 is set.
    if (!(flags & 1)) return;
    const uint32_t frames = uint32_t(x[8]) << 24 | uint32_t(x[9]) << 16 | uint32_t(x[10]) << 8 | x[11];
    if (frames == 0) return; // nothing to divide by: the estimate from the bit rate stays
    // For 1152 samples per frame, 44100 Hz and 1000 frames, 26.12 seconds rounds half-even to 26.
    Duration = RoundHalfEven((long double)SamplesPerFrame(Version, Layer) / SampleRate * frames);
    // The average counts the whole file, tags included: 4180000 bytes over 1000 frames gives 4180.
    FrameLength = FileLength / frames;
}

void TMP3SHAudio::readTag(TByteWindow& file) {
    unsigned char t[kTagSize];
    if (FileLength <= kTagSize || !file.read(FileLength - kTagSize, t, kTagSize) || std::memcmp(t, "TAG", 3) != 0) {
        // Without a tag the title becomes the file name, and the other texts keep their "[notag]"
        // values.
        Title = CutToGbkWidth(baseName(FFileName), kFieldWidth);
        return;
    }
    ID = "TAG";
    Title = tagText(t + 3, 30);
    Artist = tagText(t + 33, 30);
    Album = tagText(t + 63, 30);
    // The year is not trimmed, so a blank year keeps its four characters.
    Year = tagText(t + 93, 4, false);
    const bool v11 = t[125] == 0;
    Comment = tagText(t + 97, v11 ? 28 : 30);
    Track = v11 ? t[126] : 0;
    Genre = t[127];
}

int TMP3SHAudio::WriteTag() {
    if (platform::fileStatus(FFileName).kind != platform::FileKind::Regular) return -1;
    // The block is zero-filled, so with a track byte 125 stays 0 and readTag later sees v1.1.
    unsigned char block[kTagSize] = {};
    std::memcpy(block, "TAG", 3);
    putText(block, 3, Title, 30);
    putText(block, 33, Artist, 30);
    putText(block, 63, Album, 30);
    putText(block, 93, Year, 4);
    putText(block, 97, Comment, Track > 0 ? 28 : 30);
    if (Track > 0) block[126] = Track;
    block[127] = Genre;
    // The block is built first because RemoveTag runs Analyze, which clears and re-reads Title and
    // the other fields. Removing any old tag first means the new one replaces it instead of being
    // added a second time.
    if (const int removed = RemoveTag(); removed != 0) return removed;
    int result = 0;
    // errno is cleared so that a failure that sets no error number reports EIO.
    errno = 0;
    {
        platform::File file;
        const int64_t size = file.open(FFileName, platform::File::Mode::ReadWrite) ? file.size() : -1;
        // The tag is appended at the current end of the file.
        if (size < 0 || !file.writeAt(size, block, kTagSize)) result = errno != 0 ? errno : EIO;
    }
    // The result is that of the write, not of the new analysis.
    Analyze();
    return result;
}

int TMP3SHAudio::RemoveTag() {
    if (platform::fileStatus(FFileName).kind != platform::FileKind::Regular) return -1;
    int result = 0;
    errno = 0;
    {
        platform::File file;
        const int64_t size = file.open(FFileName, platform::File::Mode::ReadWrite) ? file.size() : -1;
        unsigned char head[3];
        if (size < 0) {
            result = errno != 0 ? errno : EIO;
        } else if (size > kTagSize && file.readAt(size - kTagSize, head, 3) && std::memcmp(head, "TAG", 3) == 0 &&
                   !file.resize(size - kTagSize)) {
            result = errno != 0 ? errno : EIO;
        }
    }
    Analyze();
    return result;
}

void SetMessageBoxOwner(void* window) { boxOwner = window; }

int ShowOpenError(const TMP3SHAudio& audio) {
    const QString text = QStringLiteral("Error openning file: ") + QString::fromStdString(audio.GetFileName());
    // The button's value goes back as Analyze's answer; 4 (Retry) makes Analyze try again.
    return int(codecs::CodecPrompts(boxOwner).ask({QStringLiteral("Error"), text, PromptIcon::Error,
                                                   PromptButtons::AbortRetryIgnore, std::nullopt, std::nullopt}));
}

} // namespace velmor::corvand
