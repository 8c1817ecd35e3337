/*
 * Parses and writes the RIFF/WAVE container. ReadRiffWave walks the chunk list from offset 12.
 * readFormat turns the first "fmt " chunk into a TWaveFormatRecord, the first "data" chunk gives
 * the sample offset and size, and each LIST/INFO chunk goes through readInfo into tags whose text
 * TagTextToUtf8 converts. BuildRiffWave checks the tags, computes the 32-bit RIFF size and returns
 * the header, INFO and data-header bytes separately for the caller to write around the samples.
 * All multi-byte fields are little-endian, and every chunk body is padded to an even length.
 */
#include "RiffWave.h"

#include "RiffInfoTable.h"
#include "WaveFormatRules.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

using velmor::kRiffInfoCount;
using velmor::RIFFInfoDetail;
namespace platform = velmor::platform;

namespace velmor::wavio {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Size of a plain PCM "fmt " body; BuildRiffWave always writes this form.
constexpr uint32_t kFormatChunkSize = 16;
// Size of a WAVE_FORMAT_EXTENSIBLE "fmt " body, which is also the most readFormat reads.
constexpr uint32_t kExtensibleChunkSize = 40;
// KSDATAFORMAT_SUBTYPE_PCM after its leading format code.
constexpr unsigned char kPcmSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian decode, e.g. bytes 0x44 0xAC give 0xAC44 = 44100.
uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Compares exactly four bytes, so id must hold at least four characters.
bool isId(const unsigned char* p, std::string_view id) { return std::memcmp(p, id.data(), 4) == 0; }

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
// Appends the four bytes lowest first, matching get32.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

int32_t readFormat(const platform::File& file, int64_t at, uint32_t size, TWaveFormatRecord& format) {
    if (size < kFormatChunkSize) return prInvalidFile;
    unsigned char f[kExtensibleChunkSize] = {};
    // Reads at most 40 bytes, so a longer chunk is never overread; a chunk of 16 to 39 bytes
    // leaves the rest of f zero.
    if (!file.readAt(at, f, std::min(size, kExtensibleChunkSize))) return prHeaderReadError;
    uint16_t tag = get16(f);
    const uint16_t bits = get16(f + 14);
    if (tag == kFormatExtensible) {
        // An extensible format is accepted as PCM only when the extension is at least 22 bytes,
        // its valid bits equal the container bits, its sub-format code is PCM and the remaining
        // sub-format bytes match the table; otherwise the tag becomes 0 and is rejected.
        const bool pcm = size >= kExtensibleChunkSize && get16(f + 16) >= 22 && get16(f + 18) == bits &&
                         get16(f + 24) == kFormatPcm && std::memcmp(f + 26, kPcmSubtypeTail, 14) == 0;
        tag = pcm ? kFormatPcm : 0;
    }
    if (tag != kFormatPcm) return prInvalidFile;
    format.Channels = get16(f + 2);
    format.SamplesPerSec = get32(f + 4);
    format.BlockAlign = get16(f + 12);
    format.BitsPerSample = bits;
    // The stored byte rate is often wrong and is not needed: it follows from the rest.
    format.AvgBytesPerSec = format.SamplesPerSec * format.BlockAlign;
    return IsSupportedFormat(format) ? prOK : prInvalidFile;
}

// The INFO table must have exactly one row per file-information list, which infoList and
// BuildRiffWave rely on when indexing.
static_assert(kRiffInfoCount == kFileInfoListCount);

// Row i of the INFO table is list i - 1 of a document.
int infoList(const unsigned char* id) {
    for (int i = 0; i < kFileInfoListCount; ++i)
        if (isId(id, RIFFInfoDetail.IDs[i + 1])) return i;
    // Unknown sub-chunk ids give -1, and readInfo skips those tags.
    return -1;
}

// Sub-chunks of one LIST/INFO body; a sub-chunk that runs past the body ends the list.
void readInfo(const std::string& body, std::vector<TInfoTag>& tags) {
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    // Starts at 4 to skip the "INFO" form type; the loop runs while a full 8-byte sub-chunk header
    // still fits.
    for (size_t pos = 4; pos + 8 <= body.size();) {
        const uint32_t size = get32(b + pos + 4);
        // Written as a subtraction so that a huge size cannot overflow pos + 8 + size; the loop
        // condition keeps the right side from going negative.
        if (size > body.size() - pos - 8) break;
        const int list = infoList(b + pos);
        std::string_view text(body.data() + pos + 8, size);
        // Text stops at the first NUL, and empty values are not kept as tags.
        text = text.substr(0, text.find('\0'));
        if (list >= 0 && !text.empty()) tags.push_back({list, TagTextToUtf8(text)});
        // Sub-chunks are word aligned: a size of 5 moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
}

// Strict UTF-8 check that rejects overlong forms, surrogates, code points above U+10FFFF and
// sequences cut off at the end.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c < 0x80)
            n = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            // E0 needs A0..BF next, otherwise the character would be overlong; ED allows only
            // 80..9F, which keeps out the surrogates.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            // F0 needs 90..BF, otherwise overlong; F4 allows only 80..8F, which stays at or below
            // U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return false;
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            // Only the second byte has a narrowed range; later bytes just need the 10xxxxxx
            // pattern.
            if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

bool fromGb18030(std::string_view s, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes non-const input pointers, so the text is copied first; the output gets four
    // bytes per input byte plus slack.
    std::string in(s);
    out.assign(s.size() * 4 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    // Success needs all input consumed, so a trailing incomplete GB18030 sequence counts as
    // failure.
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
    iconv_close(cd);
    // Trims the output to the bytes iconv actually wrote.
    out.resize(out.size() - dstLeft);
    return ok;
}

} // namespace

bool IsSupportedFormat(const TWaveFormatRecord& f) {
    // The byte rate a file states is not held against it.
    return IsPcmLayout(f) && f.SamplesPerSec > 0 && f.SamplesPerSec <= kMaxWaveSamplesPerSec;
}

int32_t ReadRiffWave(const platform::File& file, int64_t fileSize, TRiffWave& wave) {
    unsigned char head[12];
    if (fileSize < 12 || !file.readAt(0, head, sizeof(head))) return prHeaderReadError;
    if (!isId(head, "RIFF") || !isId(head + 8, "WAVE")) return prInvalidFile;
    // The walk stops at whichever comes first, the file's end or the RIFF chunk's end: a RIFF size
    // of 1000 in a 2000-byte file gives end 1008.
    const int64_t end = std::min<int64_t>(fileSize, 8 + int64_t(get32(head + 4)));

    bool haveFormat = false, haveData = false, cutShort = false;
    int64_t pos = 12;
    while (pos + 8 <= end) {
        unsigned char chunk[8];
        if (!file.readAt(pos, chunk, sizeof(chunk))) return prHeaderReadError;
        const int64_t body = pos + 8;
        const uint32_t size = get32(chunk + 4);
        // Only the first "data" chunk after a format can be truncated this way. A declared size of
        // 1000000 at body 44 in a 500044-byte file gives DataSize 500000 with DeclaredDataSize
        // 1000000.
        if (isId(chunk, "data") && !haveData && haveFormat && body + size > fileSize) {
            // Cut short: the samples end with the file, and nothing can follow them.
            wave.DataOffset = body;
            wave.DataSize = static_cast<uint32_t>(fileSize - body);
            wave.DeclaredDataSize = size;
            return prOK;
        }
        // Compared with end rather than fileSize, so a chunk may not reach past the RIFF chunk
        // either.
        if (body + size > end) {
            // Broken chunks after the samples (a cut-off tag list, trailing junk) cost nothing but themselves.
            cutShort = true;
            break;
        }
        // Later "fmt " and "data" chunks are skipped, and an unsupported format stops the read at
        // once with its code.
        if (isId(chunk, "fmt ") && !haveFormat) {
            if (const int32_t code = readFormat(file, body, size, wave.Format); code != prOK) return code;
            haveFormat = true;
        } else if (isId(chunk, "data") && !haveData) {
            wave.DataOffset = body;
            wave.DataSize = size;
            wave.DeclaredDataSize = size;
            haveData = true;
        } else if (isId(chunk, "LIST") && size >= 4) {
            std::string list(size, '\0');
            if (!file.readAt(body, list.data(), size)) return prHeaderReadError;
            if (list.compare(0, 4, "INFO") == 0) readInfo(list, wave.Tags);
        }
        // Skips the body and its pad byte when the size is odd.
        pos = body + size + (size & 1);
    }
    // Bytes left that do not make a chunk header: the file was cut inside one.
    if (pos < end) cutShort = true;
    // A missing format or data chunk is reported as a read error when the walk ended on a cut,
    // otherwise as an invalid file.
    if (!haveFormat || !haveData) return cutShort ? prHeaderReadError : prInvalidFile;
    return prOK;
}

bool BuildRiffWave(const TWaveFormatRecord& f, const std::vector<TInfoTag>& tags, uint32_t dataSize,
                   TRiffLayout& layout) {
    layout = {};
    if (!tags.empty()) {
        std::string body = "INFO";
        for (const TInfoTag& tag : tags) {
            // Rejects list indexes outside the table and any text whose size plus its NUL would
            // not fit 32 bits.
            if (tag.List < 0 || tag.List >= kFileInfoListCount || tag.Text.size() >= UINT32_MAX) return false;
            body += RIFFInfoDetail.IDs[tag.List + 1];
            // The stated size counts the NUL but not the pad: "ab" gives size 3 and 11 bytes,
            // padded to 12.
            put32(body, static_cast<uint32_t>(tag.Text.size() + 1));
            body += tag.Text;
            body += '\0';
            if (body.size() & 1) body += '\0';
        }
        if (body.size() > UINT32_MAX) return false;
        layout.Info = "LIST";
        put32(layout.Info, static_cast<uint32_t>(body.size()));
        layout.Info += body;
    }
    layout.PadByte = dataSize & 1;
    // "WAVE" (4) + fmt header and body (8 + 16) + INFO + data header (8) + samples + pad; 1000
    // data bytes with no tags give 1036.
    const uint64_t riffSize = 4 + 8 + kFormatChunkSize + layout.Info.size() + 8 + uint64_t(dataSize) + layout.PadByte;
    if (riffSize > UINT32_MAX) return false;

    layout.Header = "RIFF";
    put32(layout.Header, static_cast<uint32_t>(riffSize));
    layout.Header += "WAVEfmt ";
    put32(layout.Header, kFormatChunkSize);
    put16(layout.Header, kFormatPcm);
    put16(layout.Header, static_cast<uint16_t>(f.Channels));
    put32(layout.Header, f.SamplesPerSec);
    // The byte rate is always recomputed from rate and block align, as readFormat does on reading.
    put32(layout.Header, f.SamplesPerSec * f.BlockAlign);
    put16(layout.Header, static_cast<uint16_t>(f.BlockAlign));
    put16(layout.Header, static_cast<uint16_t>(f.BitsPerSample));
    layout.DataHeader = "data";
    put32(layout.DataHeader, dataSize);
    return true;
}

std::string TagTextToUtf8(std::string_view raw) {
    if (isUtf8(raw)) return std::string(raw);
    std::string out;
    // Falls back to Latin-1 only when the bytes are neither UTF-8 nor complete GB18030.
    if (fromGb18030(raw, out)) return out;
    out.clear();
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // Each byte of 0x80 or more becomes two UTF-8 bytes: 0xE9 gives C3 A9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace velmor::wavio
