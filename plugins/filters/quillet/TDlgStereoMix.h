#pragma once
// The channel mixers L+R, L-R and R-L: one dialog whose new left and new right channels each take two coefficients
// (-100 % .. 100 %, as 32-bit floats) of the old channels and may be halved, written to both channels, the left or
// the right one. The three differ only in the formula's signs, their captions, help contexts and preset sections.
//
// Rules: the dialog base's, with these differences. A mono document shows "本功能只对双声道数据有效！" and gives
// prCancelled (also without data). A coefficient text that is not a number shows "左通道混合比例数值错误！" or
// "右通道混合比例数值错误！"; coefficients beyond ±100 % are used as typed. Results are limited to the sample
// range. The six stored values are the new-left texts and halving box, then the new-right ones; the channel choice
// is not stored. Nothing stored yet: the form's values (100.00) stay.

#include "StereoMixKernel.h"
#include "TDialogPublicFilter.h"

#include <array>

class QCheckBox;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgStereoMix : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgStereoMix(StereoMix mix, QWidget* parent = nullptr);

protected:
    QString refusal(const TWaveObjectInfoAndData& document) const override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Side {
        QGroupBox* group;
        TTrackBarSpinEdit* fromLeft;
        TTrackBarSpinEdit* fromRight;
        QCheckBox* halve;
    };
    Side makeSide(const QString& name, const QString& caption, int top);
    QStringList values();
    void restore(const QStringList& values);
    void BtnOKClick();

    StereoMix mix_;
    std::array<Side, 2> sides_{};
};

class TDlgStereoLPlusR : public TDlgStereoMix {
    Q_OBJECT
public:
    explicit TDlgStereoLPlusR(QWidget* parent = nullptr) : TDlgStereoMix(StereoMix::LPlusR, parent) {}
};

class TDlgStereoLMinusR : public TDlgStereoMix {
    Q_OBJECT
public:
    explicit TDlgStereoLMinusR(QWidget* parent = nullptr) : TDlgStereoMix(StereoMix::LMinusR, parent) {}
};

class TDlgStereoRMinusL : public TDlgStereoMix {
    Q_OBJECT
public:
    explicit TDlgStereoRMinusL(QWidget* parent = nullptr) : TDlgStereoMix(StereoMix::RMinusL, parent) {}
};

} // namespace velmor::filters
