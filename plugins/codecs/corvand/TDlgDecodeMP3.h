#pragma once
// The MP3 decode dialog: the shared decode dialog with the file's details from its stream header and ID3v1 tag in
// eleven lines ("Class: ", "Bitrate: ", ... "Track NO: "; Chinese prefixes on a Chinese system). The tag texts shown
// fall back to "Unknown Artist" and "Unknown Title" without a tag.

#include "TDlgDecodePreview.h"

class QGroupBox;
class QListWidget;

namespace velmor::corvand {

class TMP3Decoder;
class TMP3SHAudio;

class TDlgDecodeMP3 : public codecs::TDlgDecodePreview {
    Q_OBJECT
public:
    TDlgDecodeMP3(TMP3Decoder& decoder, const TMP3SHAudio& audio, sdk::PlugInProgress* progress, Prompts& prompts,
                  QWidget* parent);

    // The eleven lines as shown.
    static QStringList InfoLines(const TMP3SHAudio& audio, bool chinese);

private:
    QGroupBox* GroupBoxFileInfo;
    QListWidget* ListBoxFileInfo;
};

} // namespace velmor::corvand
