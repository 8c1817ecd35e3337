/*
 * Saves a document as MP3. The format is checked, the shared settings are filled with the
 * document's tags and genre, and the options dialog edits them. The audio is then encoded into a
 * work file, and the tag frame and the ID3v1 tag are written into that same work file. Only the
 * final commit puts the work file in the target's place, so the steps before it never touch the
 * target itself.
 */
#include "CorvandSave.h"

#include "CodecData.h"
#include "CodecLanguage.h"
#include "CodecSave.h"
#include "MP3Encoder.h"
#include "RiffInfoTable.h"
#include "TDlgMP3Options.h"
#include "TMP3SHAudio.h"

#include <QString>
#include <QWidget>

#include <charconv>

namespace velmor::corvand {

namespace {

// Holds the genre line; the open side writes its "Genre: " line into this same list index.
constexpr int kGenreList = 10;

// "7" gives 7; "7a", "" and anything outside a byte give 0.
uint8_t trackNumber(const std::string& text) {
    // from_chars also rejects a leading '+' or whitespace, so "+7" and " 7" give 0 as well.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) return 0;
    return uint8_t(value);
}

// Reanalyses the finished work file, so the tag is written after the encoding and header steps. A
// failed analysis and a failed write both give a save failure. Track text that is not a plain byte
// number is stored as 0.
int32_t writeTag(const std::string& file, const TID3V1Tag& tag) {
    TMP3SHAudio audio;
    audio.AutoAnalyze = false;
    audio.SetFileName(file);
    if (audio.Analyze() != 0) return prSaveFailed;
    audio.SetArtist(tag.Artist);
    audio.SetAlbum(tag.Album);
    audio.SetTitle(tag.Title);
    audio.SetTrack(trackNumber(tag.Track));
    audio.SetYear(tag.Year);
    audio.SetComment(tag.Comment);
    audio.SetGenre(uint8_t(tag.GenreIndex));
    return audio.WriteTag() == 0 ? prOK : prSaveFailed;
}

} // namespace

// One static instance: the settings as edited in one save, including a genre the next document
// does not name, are what the next save starts with.
TMP3Settings& MP3Settings() {
    static TMP3Settings settings;
    return settings;
}

// Both sides are trimmed and compared without case, so a line " rock " matches an entry "Rock";
// the first matching index wins.
int GenreIndexOf(const std::string& name) {
    const QString wanted = QString::fromStdString(name).trimmed();
    for (size_t i = 0; i < GenreNames.size(); ++i)
        if (QString::fromUtf8(GenreNames[i]).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

int32_t SaveMP3(codecs::CodecCall& call, TWaveObjectInfoAndData& wave) {
    const std::string target = wave.FileName.str();
    const TWaveFormatRecord& format = wave.Format;
    // Only 8- or 16-bit mono or stereo can reach the encoder; any other format fails before the
    // dialog is shown.
    if (target.empty() || (format.BitsPerSample != 8 && format.BitsPerSample != 16) || format.Channels < 1 ||
        format.Channels > 2)
        return prSaveFailed;
    SetMessageBoxOwner(call.Resource.ParentWindow);
    TMP3Settings& settings = MP3Settings();

    codecs::TTag tag;
    // taken goes on to the dialog together with genreTaken.
    const auto taken = codecs::TagsFromDocument(wave, tag);
    settings.ID3V1Tag.Artist = tag.Artist;
    settings.ID3V1Tag.Album = tag.Album;
    settings.ID3V1Tag.Title = tag.Title;
    settings.ID3V1Tag.Track = tag.Track;
    settings.ID3V1Tag.Year = tag.Year;
    settings.ID3V1Tag.Comment = tag.Comment;
    // The genre is overwritten only when the first genre line names a known genre; otherwise the
    // index from the previous save stays.
    bool genreTaken = false;
    if (wave.FileInfoLists && wave.FileInfoLists[kGenreList] && wave.FileInfoLists[kGenreList]->Count > 0) {
        const int genre = GenreIndexOf(codecs::TagValueOf(wave.FileInfoLists[kGenreList]->first()));
        if (genre >= 0) {
            settings.ID3V1Tag.GenreIndex = genre;
            genreTaken = true;
        }
    }
    {
        TDlgMP3Options dialog(codecs::CodecPrompts(call.Resource.ParentWindow), format.BitsPerSample, format.Channels,
                              call.DialogParent());
        // Refusing the dialog is a cancel, and it happens before any file is touched.
        if (!dialog.Execute(settings, taken, genreTaken,
                            codecs::CodecOptionsFile(call.Resource.HostExeName, "CORVAND.INI")))
            return prSaveCancelled;
    }

    codecs::TSafeTarget work(target);
    if (!work.Open()) return prSaveFailed;
    bool cancelled = false;
    const int encoded = EncodeDocument(call, wave, MakeLameConfig(settings, format), work.WorkPath(), cancelled);
    // Cancel is checked before the encode result, so a cancelled encode reports a cancel and not a
    // failure.
    if (cancelled) return prSaveCancelled;
    if (encoded != 0) return prSaveFailed;
    // The encoder keeps the first frame for the tag whenever the tag is on, also for a constant bit rate ("Info"
    // then); left empty it would play as a frame of silence before the audio.
    if (!settings.DisableVBRTag && beWriteVBRHeader(work.WorkPath().c_str()) != BE_ERR_SUCCESSFUL)
        return prHeaderWriteError;
    // The ID3v1 tag is written last, after the encoder's first frame is filled, and its own result
    // is returned as it is.
    if (settings.UseID3V1Tag)
        if (const int32_t tagged = writeTag(work.WorkPath(), settings.ID3V1Tag); tagged != prOK) return tagged;
    return work.Commit() ? prOK : prSaveFailed;
}

} // namespace velmor::corvand
