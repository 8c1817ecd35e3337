#pragma once
// The panning effect: the stereo image of the selection moved left or right by scaling the left channel by 1 - p
// and the right by 1 + p. p comes from two vertical track bars (-100, full left, at the top; 100, full right, at
// the bottom): fixed at the pan offset, swept from the centre to it, or with two-point pan swept from the pan offset
// to the second offset. Fixed and two-point pan exclude each other.
//
// Rules: the dialog base's, with these differences. A mono document shows "本功能只对双声道数据有效！" and gives
// prCancelled. OK checks nothing. The four stored values are the pan offset, the fixed box, the two-point box and
// the second offset; an offset that is not a whole number sets its bar to 0.

#include "TDialogPublicFilter.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace velmor::filters {

class TDlgPanning : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgPanning(QWidget* parent = nullptr);

protected:
    QString refusal(const TWaveObjectInfoAndData& document) const override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    QSlider* makeBar(const QString& name, const QString& textName, int left, int width, const QStringList& ends);
    QStringList values() const;
    void restore(const QStringList& values);
    void CheckBoxPingPongClick();
    void ButtonOkClick();

    QSlider* TrackBarPanOffset;
    QSlider* TrackBarPingPongOffset;
    QCheckBox* CheckBoxStaticOffset;
    QCheckBox* CheckBoxPingPong;
};

} // namespace velmor::filters
