/*
 * Builds the level dialog from a LevelDialogForm: two channel groups, each with a percent and a dB
 * radio button and a float spin edit beside each, plus the channel group, presets and buttons.
 * When focus enters a unit's radio button, the event filter converts the other unit's text into
 * that unit's box. StoreDefaults, the add button and restore all use one order of eight values.
 * After restoring, percent is checked wherever no unit is left checked. OK turns both channels
 * into percentages and hands them to the subclass's applyLevels.
 */
#include "TDlgLevel.h"

#include "LevelTexts.h"
#include "NumberText.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"

#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace velmor::filters {

namespace {

// A float spin edit that steps by 0.01 and shows two decimals. The default position is set before
// the starting position.
TTrackBarSpinEdit* levelBox(QWidget* parent, const QString& name, long double min, long double max,
                            long double position, long double defaultPosition) {
    auto* box = new TTrackBarSpinEdit(parent);
    box->setObjectName(name);
    box->setValueType(vtFloat);
    box->setMin(min);
    box->setMax(max);
    box->setIncrement(0.01L);
    box->setPrecision(18);
    box->setDigits(2);
    box->setDefaultPosition(defaultPosition);
    box->setPosition(position);
    return box;
}

// Auto-exclusive buttons cannot be unchecked one by one; a stored "neither" needs that.
void setChecked(QRadioButton* button, bool checked) {
    if (button->isChecked() == checked) return;
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(true);
}

QString text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TDlgLevel::TDlgLevel(const LevelDialogForm& form, EffectIdentity identity, QWidget* parent)
    : TDialogPublicFilter(parent) {
    setIdentity(std::move(identity));
    setWindowTitle(form.caption);
    setFixedSize(form.clientSize);
    channels_[0] = makeChannel(form, QStringLiteral("Left"), 0);
    channels_[1] = makeChannel(form, QStringLiteral("Right"), 1);
    channels_[0].group->setGeometry(form.leftGroup);
    channels_[0].group->setTitle(form.leftGroupCaption);
    channels_[1].group->setGeometry(form.rightGroup);
    channels_[1].group->setTitle(form.rightGroupCaption);

    makeChannelGroup(form.channelGroupName, QStringLiteral("选择操作声道"), form.channelGroup,
                     QStringLiteral("RadioButton"), QPoint(16, 20), 150, channels_[0].group, channels_[1].group);

    makePresetManager(
        form.presets, [this](TPresetManagerPro&) { PresetManagerProButtonAddOnClick(); },
        [this](TPresetManagerPro&) { PresetManagerProListBoxOnClick(); });
    // One 69 by 23 size serves OK, Cancel and Help, each placed at its position from the form.
    const QSize size(69, 23);
    QPushButton* ok =
        makeButtons({QStringLiteral("ButtonOK"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                    {QRect(form.buttons[0], size), QRect(form.buttons[1], size), QRect(form.buttons[2], size)},
                    [this] { ButtonOKClick(); });
    // The form's tab order starts at OK: the focus must not land on a unit button, whose entry converts.
    ok->setFocus();
}

TDlgLevel::Channel TDlgLevel::makeChannel(const LevelDialogForm& form, const QString& side, int index) {
    Channel c;
    c.group = new QGroupBox(this);
    c.group->setObjectName(QStringLiteral("GroupBox%1Channel").arg(side));
    // Captions are taken in pairs per channel: index 0 uses captions 0 and 1, index 1 uses
    // captions 2 and 3.
    c.percent = new QRadioButton(form.radioCaptions[2 * index], c.group);
    c.percent->setObjectName(QStringLiteral("RadioButtonPercent%1").arg(side));
    c.percent->setGeometry(10, 20, form.boxLeft - 10, 20);
    c.percentBox =
        levelBox(c.group, QStringLiteral("EditPercent%1").arg(side), 0, form.percentMax, 100, form.percentDefault);
    // Both channels use the left group's width. With a width of 160 and boxLeft 90 the boxes are
    // min(81, 66) = 66 wide; wider groups cap at 81.
    const int boxWidth = std::min(81, form.leftGroup.width() - form.boxLeft - 4);
    c.percentBox->setGeometry(form.boxLeft, 20, boxWidth, 25);
    c.db = new QRadioButton(form.radioCaptions[2 * index + 1], c.group);
    c.db->setObjectName(QStringLiteral("RadioButtonDB%1").arg(side));
    c.db->setGeometry(10, 48, form.boxLeft - 10, 20);
    // The dB box runs from -96 up to the form's maximum and starts at 0. The percent box runs from
    // 0 and starts at 100.
    c.dbBox = levelBox(c.group, QStringLiteral("EditDB%1").arg(side), -96, form.dbMax, 0, form.dbDefault);
    c.dbBox->setGeometry(form.boxLeft, 48, boxWidth, 25);
    // Watching the radio buttons lets eventFilter convert a value as soon as a button receives
    // focus.
    c.percent->installEventFilter(this);
    c.db->installEventFilter(this);
    return c;
}

// On FocusIn the watched object is matched against the buttons of both channels. The event always
// goes on to the base class's filter afterwards, so it is not swallowed here.
bool TDlgLevel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (Channel& c : channels_) {
            if (watched == c.percent) convertIntoPercent(c);
            if (watched == c.db) convertIntoDb(c);
        }
    }
    return TDialogPublicFilter::eventFilter(watched, event);
}

void TDlgLevel::convertIntoPercent(Channel& c) {
    // If the dB text has no percent conversion, the percent box keeps its text.
    if (const auto percent = percentTextFromDbText(c.dbBox->Text().toStdString()))
        c.percentBox->setText(text(*percent));
}

void TDlgLevel::convertIntoDb(Channel& c) {
    // The document's bit depth shapes the dB conversion; with no document, 16 bits are assumed.
    const uint32_t bits = document() ? document()->Format.BitsPerSample : 16;
    if (const auto db = dbTextFromPercentText(c.percentBox->Text().toStdString(), bits)) c.dbBox->setText(text(*db));
}

std::optional<std::array<long double, 2>> TDlgLevel::readLevels() {
    std::array<long double, 2> percents{};
    // Channels are read left, then right, and the first refusal returns at once. An invalid right
    // channel is only reported once the left one passes.
    for (size_t i = 0; i < 2; ++i) {
        Channel& c = channels_[i];
        if (c.percent->isChecked()) {
            // Letters typed into a box leave its position at 0: the box's own flag tells them from a real 0.
            const bool typedInvalid = c.percentBox->lastTextInvalid();
            const auto p = parseDecimal(c.percentBox->Text().toStdString());
            if (typedInvalid || !p || *p < 0) {
                showParameterError(QStringLiteral("百分比为无效数值"));
                return std::nullopt;
            }
            percents[i] = *p;
        } else if (c.db->isChecked()) {
            const bool typedInvalid = c.dbBox->lastTextInvalid();
            const auto d = parseDecimal(c.dbBox->Text().toStdString());
            if (typedInvalid || !d) {
                showParameterError(QStringLiteral("分贝为无效数值"));
                return std::nullopt;
            }
            // A dB level is stored as its percent equivalent, so applyLevels receives percentages
            // from both branches.
            percents[i] = percentFromDb(*d);
        } else {
            // With neither unit checked, nullopt comes back without any message.
            return std::nullopt;
        }
    }
    return percents;
}

void TDlgLevel::ButtonOKClick() {
    // applyLevels runs only when both levels were read; closeAfterOk is reached after a refusal as
    // well.
    if (const auto levels = readLevels()) applyLevels(*levels);
    closeAfterOk();
}

void TDlgLevel::StoreDefaults() {
    // Eight values, four per channel, in the order percent checked, percent text, dB checked, dB
    // text. This is the order restore reads back.
    PresetManagerPro->ClearItemDefault();
    for (Channel& c : channels_) {
        PresetManagerPro->AddItemDefaultBool(c.percent->isChecked());
        PresetManagerPro->AddItemDefaultValue(c.percentBox->Text());
        PresetManagerPro->AddItemDefaultBool(c.db->isChecked());
        PresetManagerPro->AddItemDefaultValue(c.dbBox->Text());
    }
    PresetManagerPro->CommitItemDefault();
}

void TDlgLevel::restore(const std::function<QString(int)>& value) {
    // Indices start at 1: the left channel reads values 1 to 4, the right channel 5 to 8.
    int index = 1;
    for (Channel& c : channels_) {
        setChecked(c.percent, value(index++) == QLatin1String("1"));
        // A text that is not a number leaves the box where it was; for example, "abc" keeps the
        // current position.
        if (const auto p = parseDecimal(value(index++).toStdString())) c.percentBox->setPosition(*p);
        setChecked(c.db, value(index++) == QLatin1String("1"));
        if (const auto d = parseDecimal(value(index++).toStdString())) c.dbBox->setPosition(*d);
    }
    // Runs after all eight values are read, so a preset that unchecks both units of a channel
    // still ends with percent checked.
    checkPercentWhereNoUnit();
}

void TDlgLevel::checkPercentWhereNoUnit() {
    for (Channel& c : channels_)
        if (!c.percent->isChecked() && !c.db->isChecked()) c.percent->setChecked(true);
}

void TDlgLevel::ApplyDefaults() {
    restore([this](int i) { return PresetManagerPro->GetItemDefaultValue(i); });
}

// Uses the same per-channel order as StoreDefaults, so a selected preset restores through the same
// indices.
void TDlgLevel::PresetManagerProButtonAddOnClick() {
    for (Channel& c : channels_) {
        PresetManagerPro->AddNewPresetBool(c.percent->isChecked());
        PresetManagerPro->AddNewPresetValue(c.percentBox->Text());
        PresetManagerPro->AddNewPresetBool(c.db->isChecked());
        PresetManagerPro->AddNewPresetValue(c.dbBox->Text());
    }
}

void TDlgLevel::PresetManagerProListBoxOnClick() {
    restore([this](int i) { return PresetManagerPro->GetSelectedValue(i); });
}

} // namespace velmor::filters
