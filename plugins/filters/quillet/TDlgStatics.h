#pragma once
// The statistics effect: a resizable window that shows, per channel of the selection, the smallest and largest
// sample, the peak, the samples that may be clipped, the DC offset and the smallest, largest and average RMS over
// windows of a set length; it never changes the document and records no undo.
//
// Rules: the result is always prCancelled. The scan runs before the dialog shows and again on "计算" (the dialog
// hidden meanwhile); a stop or a refused window shows what was gathered. A "->" button moves the host's cursor to
// the frame of its value (a window's jumps select the window, cut at the data end), tells the host with
// hsNotifyWaveRegionAndFormat and closes the dialog; RMS jumps are disabled without a complete window, the clipped
// ones without clipped samples. The RMS window must be a whole number of 1 to 5000 ms, else one box captioned
// "错误" and nothing recalculated. "复制到剪贴板" puts the report on the clipboard.

#include "StatisticsKernel.h"
#include "TDialogPublicFilter.h"

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgStatics : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgStatics(QWidget* parent = nullptr);

    // The base's Execute; the statistics change nothing, so the result is always prCancelled.
    int32_t Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                    THostServiceProc HostCallback, const std::string& ProgramPath);

    // The report as "复制到剪贴板" copies it.
    QString report() const;

protected:
    void prepare() override;
    // Close and help keep to the top right, the page grows with the window and its bottom strip follows its bottom.
    void resizeEvent(QResizeEvent* event) override;

private:
    void Calculate();
    void BtnPosClick(int tag);
    void BtnCalculateRMSClick();
    void ButtonCopyToClipboardClick();

    QWidget* pages_;
    QWidget* bevel_;
    std::array<QWidget*, 5> strip_{}; // label, box, "ms", calculate, copy
    std::array<QPushButton*, 2> topRight_{};
    QLabel* LBLeftChannel;
    QLabel* LBRightChannel;
    std::array<QLabel*, 8> captions_{};
    std::array<std::array<QLineEdit*, 8>, 2> edits_{};
    // The "->" buttons by tag - 1: left 1 to 6, right 7 to 12.
    std::array<QPushButton*, 12> jumps_{};
    TTrackBarSpinEdit* EditRMSWindow;
    uint32_t windowMs_ = 50;
    bool firstCalculation_ = false;
    std::optional<StatisticsScan> scan_;
};

} // namespace velmor::filters
