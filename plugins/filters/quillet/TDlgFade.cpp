/*
 * Adapts the level dialog to the two fades. The form and the identity depend only on the
 * direction. applyLevels turns the two percents into fractions for a FadeKernel that ramps over
 * the selection length.
 */
#include "TDlgFade.h"

namespace velmor::filters {

namespace {

LevelDialogForm fadeForm(FadeDirection direction) {
    const bool in = direction == FadeDirection::In;
    LevelDialogForm f;
    f.caption = in ? QStringLiteral("渐强") : QStringLiteral("渐弱");
    f.clientSize = in ? QSize(380, 310) : QSize(379, 309);
    f.leftGroupCaption = QStringLiteral("选择左声道比例");
    f.rightGroupCaption = QStringLiteral("选择右声道比例");
    f.radioCaptions = {QStringLiteral("百分比0～100(&N):"), QStringLiteral("分贝-96～0(&F):"),
                       QStringLiteral("百分比0～100(&Q):"), QStringLiteral("分贝-96～0(&E):")};
    f.boxLeft = 128;
    f.channelGroupName = QStringLiteral("GrpBoxSelectChannel");
    f.percentMax = 100;
    f.percentDefault = 100;
    f.dbMax = 1;
    f.dbDefault = 0;
    f.leftGroup = QRect(8, 8, 205, 81);
    f.rightGroup = QRect(8, 96, 205, 81);
    f.channelGroup = QRect(8, 184, 205, 89);
    f.presets = QRect(216, 8, 157, 265);
    // The fade-in and fade-out forms differ slightly in size, so their buttons start at different
    // x positions.
    const int x = in ? 154 : 150;
    f.buttons = {QPoint(x, 281), QPoint(x + 76, 281), QPoint(x + 152, 281)};
    return f;
}

EffectIdentity fadeIdentity(FadeDirection direction) {
    if (direction == FadeDirection::In)
        return {QStringLiteral("渐强"), QStringLiteral("渐强"), 1002, QStringLiteral("FadeIn")};
    return {QStringLiteral("渐弱"), QStringLiteral("渐弱"), 1003, QStringLiteral("FadeOut")};
}

} // namespace

TDlgFade::TDlgFade(FadeDirection direction, QWidget* parent)
    : TDlgLevel(fadeForm(direction), fadeIdentity(direction), parent), direction_(direction) {}

int32_t TDlgFade::applyLevels(const std::array<long double, 2>& percents) {
    // Percents become fractions, for example 50 gives 0.5. The selection length is passed as the
    // ramp length.
    FadeKernel kernel(frameShape(), channelChoice(), direction_, percents[0] / 100, percents[1] / 100,
                      document()->Region.SelLength);
    return runEffect([&] { return walkSelection(link(), kernel); });
}

} // namespace velmor::filters
