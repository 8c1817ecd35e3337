#pragma once
// The decode-range dialog of the codec libraries that decode whole files with an outside tool (FLAC; Musepack with
// other captions): a track bar over the file's whole seconds, "Set Begin" and "Set End", and "Decode!".
//
// Rules: the bar's selection starts as the whole file. "Set Begin" and "Set End" take the bar's position as the
// range's start or end; "Set End" also ends "to the end of the file", unless it is pressed at the bar's maximum,
// which keeps every decoded byte behind the last whole second. While the begin lies after the end, "Decode!" is
// disabled and the length shows as "--". Decode! closes with OK, Cancel and the window's close without; in every case
// Range() holds the chosen range. Texts are Chinese when UseChinese() says so.

#include "CodecData.h"
#include "TDecodeRangeControls.h"

#include <QDialog>

namespace velmor::codecs {

struct TDecodeRangeTexts {
    QString Caption = QStringLiteral("Decode FLAC");
    QString ChineseCaption = QStringLiteral("FLAC 解码选项");
};

class TDlgDecodeFLAC : public QDialog {
    Q_OBJECT
public:
    TDlgDecodeFLAC(int64_t seconds, QWidget* parent = nullptr, const TDecodeRangeTexts& texts = {});

    TDecodeRange Range() const;
    // "00:00:00" for 0; hours grow beyond two digits for very long files.
    static QString TimeText(int64_t seconds);

    void ButtonSetBeginClick();
    void ButtonSetEndClick();

private:
    TDecodeRangeControls* FControls;
    TDecodeButtons FButtons{};
};

} // namespace velmor::codecs
