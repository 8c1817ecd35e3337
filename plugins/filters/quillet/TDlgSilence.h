#pragma once
// The silence effect. With a selection it forces silence on the selected range of one or both channels (undo in
// place); without one, or in a document without data, it generates silence of a given length, inserted at the cursor
// or appended to the end, and the document grows (undo removes the range again). Silence is absolute (byte 128,
// value 0) or low-power white noise (127..129, -5..4). No presets.
//
// Rules:
// - The page is chosen when the dialog shows, by whether there is a selection, and stays.
// - A length that is not a number shows "无效数值"; one of 0 or less, above 3600 s, or one that would take the
//   document past the host's largest size shows "插入时间必须在0秒至3600秒之间" (caption "错误"); nothing happens
//   then and the result is prCancelled. Bytes = Trunc(rate x seconds) x frame size, in extended precision.
// - Generating is safe against failure as LengthChange.h says; a document that had no data shows all of its new data
//   and an empty selection at 0 afterwards.

#include "TDialogPublicFilter.h"

#include <cstdint>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgSilence : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgSilence(QWidget* parent = nullptr);

    // 1 force silence, 2 generate silence; 0 before the dialog showed.
    int mode() const { return mode_; }

protected:
    void prepare() override;

private:
    void BtnOKClick();
    void ForceSilence();
    void GenerateSilence();

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QRadioButton* RdoBtnBothChannel;
    QRadioButton* RdoBtnLeftChannel;
    QRadioButton* RdoBtnRightChannel;
    TTrackBarSpinEdit* EditSilenceLength;
    QRadioButton* RdoBtnInsert;
    QRadioButton* RdoBtnAddToTail;
    QGroupBox* RdoGroupSilenceStyle;
    QRadioButton* styleNoise_;
    QRadioButton* styleAbsolute_;
    int mode_ = 0;
    bool noise_ = true;
};

} // namespace velmor::filters
