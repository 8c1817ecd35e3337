/*
 * Builds the MP3 decode dialog on top of the shared decode-preview dialog, titled in English or
 * Chinese. It adds a group box to the base's extras layout that lists eleven lines about the
 * stream and its tag, in the user's language. It then sets the duration and reads the volume.
 */
#include "TDlgDecodeMP3.h"

#include "CodecLanguage.h"
#include "TMP3Decoder.h"
#include "TMP3SHAudio.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include <array>

namespace velmor::corvand {

namespace {

// Both prefix tables follow the order of the values in InfoLines and must stay matched index for
// index.
const std::array<const char*, 11> kPrefixes{
    "Class: ", "Bitrate: ", "Sample Rate: ", "Channels: ", "Title: ",   "Artist: ",
    "Album: ", "Year: ",    "Comment: ",     "Genre: ",    "Track NO: "};
const std::array<const char*, 11> kChinesePrefixes{"类别：", "比特率：", "采样频率：", "声道: ", "标题：", "艺术家：",
                                                   "专辑：", "年份：",   "注释：",     "类型：", "编号："};

QString text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

QStringList TDlgDecodeMP3::InfoLines(const TMP3SHAudio& audio, bool chinese) {
    // Title, artist and genre come through getters, while album, year and comment are blanked
    // without a tag. The track number is printed without any tag check.
    const std::array<QString, 11> values{
        QStringLiteral(" MPEG ") + text(audio.GetVersionText()) + QStringLiteral(" LAYER ") +
            text(audio.GetLayerText()),
        QString::number(audio.BitRate),
        QString::number(audio.SampleRate),
        text(audio.GetModeText()),
        text(audio.GetTitle()),
        text(audio.GetArtist()),
        text(audio.HasTag() ? audio.Album : std::string()),
        text(audio.HasTag() ? audio.Year : std::string()),
        text(audio.HasTag() ? audio.Comment : std::string()),
        text(audio.GetGenreText()),
        QString::number(audio.Track),
    };
    QStringList lines;
    for (size_t i = 0; i < values.size(); ++i)
        lines << QString::fromUtf8(chinese ? kChinesePrefixes[i] : kPrefixes[i]) + values[i];
    return lines;
}

TDlgDecodeMP3::TDlgDecodeMP3(TMP3Decoder& decoder, const TMP3SHAudio& audio, sdk::PlugInProgress* progress,
                             Prompts& prompts, QWidget* parent)
    : TDlgDecodePreview(decoder, progress, prompts, parent, {QStringLiteral("Decode MP3"), QStringLiteral("MP3解码")}) {
    setObjectName(QStringLiteral("DlgDecodeMP3"));
    const bool chinese = codecs::UseChinese();
    GroupBoxFileInfo = new QGroupBox(chinese ? QStringLiteral("文件信息") : QStringLiteral("File Information"), this);
    GroupBoxFileInfo->setObjectName(QStringLiteral("GroupBoxFileInfo"));
    ListBoxFileInfo = new QListWidget(GroupBoxFileInfo);
    ListBoxFileInfo->setObjectName(QStringLiteral("ListBoxFileInfo"));
    ListBoxFileInfo->addItems(InfoLines(audio, chinese));
    // The height fits eleven rows plus a margin, so every line shows without scrolling when all
    // rows are the same height.
    ListBoxFileInfo->setMinimumHeight(ListBoxFileInfo->sizeHintForRow(0) * 11 + 8);
    auto* box = new QVBoxLayout(GroupBoxFileInfo);
    box->addWidget(ListBoxFileInfo);
    ExtrasLayout()->addWidget(GroupBoxFileInfo);
    SetDuration(audio.Duration);
    ReadVolume();
}

} // namespace velmor::corvand
