#pragma once
// The dialog of the level effects (volume, fade in, fade out): per channel a level as a percentage or in decibels,
// each with its radio button and spin edit, the channel choice and the presets box. Entering a unit's radio button
// converts the other unit's value into its box. The effect reads both levels in percent on OK.
//
// Rules: the eight stored values are, per channel (left, then right): percent checked, percent text, dB checked, dB
// text; restoring checks a button exactly when its value is "1" and moves a box only to a value that is a number.
// A channel left with neither unit checked gets percent, so OK always does something. A percent box whose text is
// not a number, or is negative, refuses OK with "百分比为无效数值"; a dB box that is not a number with
// "分贝为无效数值".

#include "TDialogPublicFilter.h"

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace velmor {
class TTrackBarSpinEdit;
}

namespace velmor::filters {

// What distinguishes one level dialog from another.
struct LevelDialogForm {
    QString caption;
    QSize clientSize;
    QString leftGroupCaption, rightGroupCaption;
    std::array<QString, 4> radioCaptions; // percent left, dB left, percent right, dB right
    int boxLeft;                          // where the spin edits start in their group, after the captions
    QString channelGroupName;             // object name of the channel group
    long double percentMax, percentDefault;
    long double dbMax, dbDefault;
    QRect leftGroup, rightGroup, channelGroup, presets;
    std::array<QPoint, 3> buttons; // OK, Cancel, Help
};

class TDlgLevel : public TDialogPublicFilter {
    Q_OBJECT
public:
    TDlgLevel(const LevelDialogForm& form, EffectIdentity identity, QWidget* parent = nullptr);

protected:
    // The levels in percent, left then right, or nullopt after a refusal (shown) or without a unit (nothing to do).
    std::optional<std::array<long double, 2>> readLevels();
    // The effect's work for the two levels in percent; the result.
    virtual int32_t applyLevels(const std::array<long double, 2>& percents) = 0;

    void ApplyDefaults() override;
    void StoreDefaults() override;

private:
    struct Channel {
        QGroupBox* group;
        QRadioButton* percent;
        TTrackBarSpinEdit* percentBox;
        QRadioButton* db;
        TTrackBarSpinEdit* dbBox;
    };

    Channel makeChannel(const LevelDialogForm& form, const QString& side, int index);
    void ButtonOKClick();
    void PresetManagerProButtonAddOnClick();
    void PresetManagerProListBoxOnClick();
    void restore(const std::function<QString(int)>& value);
    void checkPercentWhereNoUnit();
    void convertIntoPercent(Channel& channel);
    void convertIntoDb(Channel& channel);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::array<Channel, 2> channels_;
};

} // namespace velmor::filters
