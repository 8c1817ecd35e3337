#pragma once
// The DC bias effect: the dialog measures each channel's DC offset over the selection when it opens (and on
// "重新计算"), whole or in segments of a set time, shows it as a percentage of full scale, and on OK adds each
// channel's track-bar value to its samples, limited to the sample range. A ticked auto-adjust box sets its track bar
// to the negated measured offset; cleared boxes keep the positions the user or the last use left.
//
// Rules: the dialog base's. The measurement leaves the result prCancelled; a stop or a refused window during it
// gives offsets of 0 and the dialog still opens. A segment time that is not a whole number shows "无效分段时间"
// (caption "错误") and the previous segment length stays; a segment is at least one frame. The six stored values
// are the left position and box, the right position and box, the no-segment choice and the segment time; positions
// are limited to the track bars' range (±127 for 8-bit, ±32767 for 16-bit data).

#include "TDialogPublicFilter.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgDCBias : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgDCBias(QWidget* parent = nullptr);

    // The offsets of the last measurement, in the sample's own scale.
    int32_t measuredOffset(int channel) const { return offsets_[channel]; }

protected:
    void prepare() override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Side {
        QGroupBox* group;
        QLabel* current;
        QLabel* selected;
        QSlider* bar;
        QCheckBox* autoAdjust;
    };
    Side makeSide(const QString& suffix, const QString& caption, QRect at);
    void Measure();
    bool readSegmentLength();
    void restore(const QStringList& values);
    QStringList values() const;
    QString percentText(int32_t value) const;
    void ButtonOkClick();

    std::array<Side, 2> sides_{};
    QRadioButton* RadioButtonNoSegment;
    QRadioButton* RadioButtonSegment;
    TTrackBarSpinEdit* EditSegmentLength;
    QRadioButton* RdoBtnBothChannel;
    QRadioButton* RdoBtnLeftChannel;
    QRadioButton* RdoBtnRightChannel;
    std::array<int32_t, 2> offsets_{};
    uint32_t segmentFrames_ = 0;
    int32_t fullScale_ = kSampleLimit;
};

} // namespace velmor::filters
