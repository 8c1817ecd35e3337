/*
 * Supplies the volume layout to the shared level dialog and turns its two percentages into gains,
 * which VolumeKernel applies to the selection on the chosen channels.
 */
#include "TDlgVolume.h"

#include "VolumeKernel.h"

namespace velmor::filters {

namespace {

LevelDialogForm volumeForm() {
    LevelDialogForm f;
    f.caption = QStringLiteral("修改音量");
    f.clientSize = QSize(357, 306);
    f.leftGroupCaption = QStringLiteral("左声道比例");
    f.rightGroupCaption = QStringLiteral("右声道比例");
    f.radioCaptions = {QStringLiteral("百分比(&N):"), QStringLiteral("分贝(&F):"), QStringLiteral("百分比(&Q):"),
                       QStringLiteral("分贝(&E):")};
    f.boxLeft = 92;
    f.channelGroupName = QStringLiteral("GroupBoxSelectChannel");
    f.percentMax = 500;
    f.percentDefault = -1;
    f.dbMax = 96;
    f.dbDefault = 100;
    f.leftGroup = QRect(4, 4, 185, 81);
    f.rightGroup = QRect(4, 92, 185, 81);
    f.channelGroup = QRect(4, 180, 185, 89);
    f.presets = QRect(196, 4, 157, 265);
    f.buttons = {QPoint(124, 277), QPoint(204, 277), QPoint(284, 277)};
    return f;
}

} // namespace

TDlgVolume::TDlgVolume(QWidget* parent)
    : TDlgLevel(volumeForm(), {QStringLiteral("调节音量"), QStringLiteral("修改音量"), 1001, QStringLiteral("Volume")},
                parent) {}

int32_t TDlgVolume::applyLevels(const std::array<long double, 2>& percents) {
    // Each percentage becomes a factor: 150 gives 1.5 and 0 gives silence.
    VolumeKernel kernel(frameShape(), channelChoice(), percents[0] / 100, percents[1] / 100);
    return runEffect([&] { return walkSelection(link(), kernel); });
}

} // namespace velmor::filters
