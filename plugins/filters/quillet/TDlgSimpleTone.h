#pragma once
// The simple tone effect: a tone per channel (waveform, frequency, volume in per cent or decibels) from the tone
// generators. With a selection it overwrites the selection (undo in place; a disabled channel keeps its bytes);
// without one it inserts a tone of the given duration at the cursor, the start or the end, also into a document
// without data (then at the start), and the document grows (undo removes the range again; a disabled channel is
// silence there).
//
// Rules:
// - OK checks in this order and stops at the first failure with one box captioned "错误": the left volume
//   ("左通道音量百分比设置错误" / "左通道音量分贝设置错误"), the left frequency ("左通道频率设置错误", above half the
//   rate the Nyquist text), the same for the right channel of a stereo document, the duration ("持续时间设置错误":
//   not a number, or, when inserting, 0 or less or above 100 s), then the generators' set-up
//   ("初始化频率发生器失败！", also for a frequency of 0 or less). The result is prCancelled then.
// - The inserted length is Trunc(rate x duration) whole frames; samples are limited to the document's range.
// - Inserting is safe against failure as LengthChange.h says. Afterwards a document that had no data shows all of it;
//   inserting at the start or the end leaves an empty selection there.
// - Sixteen values are stored as last used and in presets; with none stored the form's own values stay.

#include "TDialogPublicFilter.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

class TDlgSimpleTone : public TDialogPublicFilter {
    Q_OBJECT
public:
    explicit TDlgSimpleTone(QWidget* parent = nullptr);

protected:
    void prepare() override;
    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Side {
        QGroupBox* group;
        QCheckBox* enabled;
        QComboBox* wave;
        QComboBox* frequency;
        QRadioButton* percent;
        QRadioButton* db;
        TTrackBarSpinEdit* percentEdit;
        TTrackBarSpinEdit* dbEdit;
    };
    struct Tone {
        bool enabled = false;
        double volume = 0;
        double frequency = 0;
        int wave = 0;
    };
    struct Generators;
    // The generators of the enabled channels; false, with its box, when one refused.
    bool setUp(Generators& g, const std::array<Tone, 2>& tones);
    Side makeSide(const QString& name, const QString& caption, const QRect& at, const QString& keys);
    void bindVolume(Side& side);
    bool readSide(int index, Tone& tone);
    QStringList values() const;
    void restore(const QStringList& values);
    void ButtonOKClick();
    void overwrite(std::array<Tone, 2>& tones);
    void insert(std::array<Tone, 2>& tones, double duration, int method);

    std::array<Side, 2> sides_{};
    TTrackBarSpinEdit* EditDurationTime;
    QComboBox* ComboBoxInsertMethod;
};

} // namespace velmor::filters
