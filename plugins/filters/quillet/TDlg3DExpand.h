#pragma once
// The 3-D expansion effect: a stereo selection widened by feeding each channel, scaled by the width (音场广度, a
// percentage), into the other channel a depth (音场深度, a percentage of one second) later.
//
// Rules: the dialog base's, with these differences. A mono document, or one without data, shows
// "本功能对单声道无效" and gives prCancelled. A width or depth that is not a number or lies outside 0..100 shows
// "音场广度是百分比" or "音场深度是百分比". The undo item covers exactly the bytes rewritten (the selection moved
// on by the delay, cut at the data end); when the delay reaches the data end nothing is rewritten and the result
// is prCancelled without an undo item. A temporary-file document needs two window copies from the host: without
// them "内存不足", prFailed. The three stored values are the width text, the depth text and the "衰减混合" box,
// which is kept but does not change the mix. Nothing stored yet: the form's values stay.

#include "TDialogPublicFilter.h"

class QCheckBox;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlg3DExpand : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlg3DExpand(QWidget* parent = nullptr);

protected:
    QString refusal(const TWaveObjectInfoAndData& document) const override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    void restore(const QString& width, const QString& depth, const QString& divide);
    void BtnOKClick();
    void expand(long double width, long double depth);

    TTrackBarSpinEdit* EditAreaWidth;
    TTrackBarSpinEdit* EditAreaDepth;
    QCheckBox* ChkBoxDivideMix;
};

} // namespace velmor::filters
