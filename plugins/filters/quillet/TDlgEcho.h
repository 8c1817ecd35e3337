#pragma once
// The echo effect: a train of E echoes of the selection, echo k being the dry selection scaled k times by the decay
// (衰减率, percent) and mixed into the document k delays (延时, milliseconds) after the selection start, added with
// saturation or, with "衰减混合", averaged with what lies under it. Mono and stereo documents alike.
//
// Rules: the dialog base's, with these differences. Checks on OK, each with its box captioned "错误": a decay that
// is not a number or lies outside 0..100 "衰减率应在0到100之间。"; an echo count below 1 "回音层次必须大于等于1";
// a delay that is not a whole number or gives less than one frame "回音延迟数值无效"; no transfer buffer from the
// host "内存不足!". The undo item covers one delay after the selection start to E + 1 delays plus the selection
// length on, cut at the data end; when the first echo starts past the data end nothing changes and the result is
// prCancelled without an undo item. The dry copy lives in a "QZ_" temporary file the host reserves; when it cannot
// be made or filled the run ends with its message and prCancelled, before any change. A read or write that fails
// while echoing shows "回音临时文件操作出错" and gives prAborted when an undo item exists (the host takes the
// change back), else prFailed. The four stored values are the three box texts and the divide-mix box.

#include "TDialogPublicFilter.h"

class QCheckBox;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgEcho : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgEcho(QWidget* parent = nullptr);

protected:
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    void restore(const QStringList& values);
    QStringList values();
    void BtnOKClick();
    void echo(int64_t intensity, int64_t delayFrames, int64_t echoes);

    TTrackBarSpinEdit* EditIntensity;
    TTrackBarSpinEdit* EditDelayTime;
    TTrackBarSpinEdit* EditEchoes;
    QCheckBox* ChkBoxDivideMix;
};

} // namespace velmor::filters
