/*
 * Builds the Smooth or Hard dialog, chosen by kind: a pass count box, the channel group, presets
 * and buttons. OK checks the count, then uses the shared passes template to run the matching
 * kernel that many times over the selection, with a fresh kernel for each pass. Presets and
 * defaults hold a single value, the count's text.
 */
#include "TDlgPassFilter.h"

#include "HardKernel.h"
#include "NumberText.h"
#include "SmoothKernel.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace velmor::filters {

namespace {

// The pass count of a text: a whole number, or nothing.
std::optional<long long> wholeNumber(const QString& text) {
    // "10" and " 7 " give 10 and 7; "2.5", an empty text and letters give nothing.
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
}

template <typename Kernel>
WalkOutcome passes(EffectLink& link, long long count, const QString& caption, const FrameShape& shape,
                   ChannelChoice choice) {
    // Counts down so the progress text ends at 1: a count of 3 shows "...3", then "...2", then
    // "...1".
    for (long long k = count; k >= 1; --k) {
        link.progress().setText((caption + QStringLiteral("...") + QString::number(k)).toStdString());
        // A new kernel for each pass, so no filter state carries over from the previous pass.
        Kernel kernel(shape, choice);
        const WalkOutcome outcome = walkSelection(link, kernel);
        // A pass that ends other than Done stops the loop, and its outcome becomes the run's
        // outcome.
        if (outcome != WalkOutcome::Done) return outcome;
    }
    return WalkOutcome::Done;
}

} // namespace

TDlgPassFilter::TDlgPassFilter(Kind kind, QWidget* parent) : TDialogPublicFilter(parent), kind_(kind) {
    const bool smooth = kind == Kind::Smooth;
    setIdentity(smooth
                    ? EffectIdentity{QStringLiteral("平滑"), QStringLiteral("平滑效果"), 1101, QStringLiteral("Smooth")}
                    : EffectIdentity{QStringLiteral("粗糙"), QStringLiteral("粗糙效果"), 1102, QStringLiteral("Hard")});
    setWindowTitle(smooth ? QStringLiteral("平滑效果") : QStringLiteral("粗糙效果"));
    setFixedSize(361, smooth ? 209 : 208);

    auto* label = new QLabel(QStringLiteral("重复次数(&R):"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(18, 40);
    EditRepeatTimes = new TTrackBarSpinEdit(this);
    EditRepeatTimes->setObjectName(QStringLiteral("EditRepeatTimes"));
    EditRepeatTimes->setValueType(vtInt);
    // The box offers 1 to 50 and starts at 10; BtnOKClick checks only for a whole number of at
    // least 1.
    EditRepeatTimes->setMin(1);
    EditRepeatTimes->setMax(50);
    EditRepeatTimes->setIncrement(1);
    EditRepeatTimes->setDigits(0);
    EditRepeatTimes->setDefaultPosition(10);
    EditRepeatTimes->setPosition(10);
    EditRepeatTimes->setGeometry(96, 36, 65, 25);
    label->setBuddy(EditRepeatTimes);

    makeChannelGroup(QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择操作声道(&C)"), QRect(4, 88, 173, 85),
                     QStringLiteral("RdoBtn"), QPoint(16, 17), 140, nullptr, nullptr);

    makePresetManager(
        QRect(184, 4, 173, 169), [this](TPresetManagerPro& p) { p.AddNewPresetValue(EditRepeatTimes->Text()); },
        [this](TPresetManagerPro& p) {
            // A stored text that is not a whole number leaves the box unchanged.
            if (const auto n = wholeNumber(p.GetSelectedValue(1))) EditRepeatTimes->setPosition(*n);
        });
    QPushButton* ok = makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                                  {QRect(134, 181, 69, 23), QRect(210, 181, 69, 23), QRect(286, 181, 69, 23)},
                                  [this] { BtnOKClick(); });
    ok->setFocus();
}

void TDlgPassFilter::ApplyDefaults() {
    if (const auto n = wholeNumber(PresetManagerPro->GetItemDefaultValue(1))) EditRepeatTimes->setPosition(*n);
}

void TDlgPassFilter::StoreDefaults() {
    PresetManagerPro->ClearItemDefault();
    PresetManagerPro->AddItemDefaultValue(EditRepeatTimes->Text());
    PresetManagerPro->CommitItemDefault();
}

void TDlgPassFilter::BtnOKClick() {
    // The box's own flag tells typed letters apart from a real value; it is checked alongside the
    // parse and the lower bound.
    const bool typedInvalid = EditRepeatTimes->lastTextInvalid();
    const auto count = wholeNumber(EditRepeatTimes->Text());
    if (typedInvalid || !count || *count < 1) {
        showParameterError(QStringLiteral("重复次数为无效数值"));
    } else {
        // Caption, frame shape and channel choice are taken before the run; the caption becomes
        // the prefix of the progress text.
        const QString caption = windowTitle();
        const FrameShape shape = frameShape();
        const ChannelChoice choice = channelChoice();
        runEffect([&] {
            return kind_ == Kind::Smooth ? passes<SmoothKernel>(link(), *count, caption, shape, choice)
                                         : passes<HardKernel>(link(), *count, caption, shape, choice);
        });
    }
    // Reached after a refusal as well as after the run.
    closeAfterOk();
}

} // namespace velmor::filters
