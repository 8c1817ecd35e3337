/*
 * Holds the dialogs that offer only a channel choice: invert, and reverse. TDlgChannelOnly builds
 * the channel group and the buttons, and on OK calls the subclass's process inside runEffect.
 * TDlgInvert walks the selection with an InvertKernel. TDlgReverse wraps Execute so that its block
 * access and a work buffer exist for the whole run; process then reverses the selection through
 * them.
 */
#include "TDlgInvertReverse.h"

#include "InvertKernel.h"
#include "ReverseSelection.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace velmor::filters {

TDlgChannelOnly::TDlgChannelOnly(const QString& caption, int helpContext, QWidget* parent)
    : TDialogPublicFilter(parent) {
    // The key is left empty, and no preset manager is made.
    setIdentity({caption, caption + QStringLiteral("..."), helpContext, QString()});
    setWindowTitle(caption);
    setFixedSize(277, 93);

    // The group is given no side groups to disable.
    const ChannelButtons channels =
        makeChannelGroup(QStringLiteral("GrpBoxSelectChannel"), QStringLiteral("选择操作声道(&C)"),
                         QRect(4, 4, 189, 85), QStringLiteral("RdoBtn"), QPoint(9, 15), 170, nullptr, nullptr);
    RdoBtnBothChannel = channels.both;
    RdoBtnLeftChannel = channels.left;
    RdoBtnRightChannel = channels.right;

    makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                {QRect(202, 5, 69, 23), QRect(202, 33, 69, 23), QRect(202, 65, 69, 23)}, [this] { BtnOKClick(); });
}

void TDlgChannelOnly::prepare() {
    const bool mono = document()->Format.Channels == 1;
    // In a mono document the both-channels button is relabelled and checked.
    RdoBtnBothChannel->setText(mono ? QStringLiteral("单声道") : QStringLiteral("双声道(&B)"));
    if (mono) RdoBtnBothChannel->setChecked(true);
}

void TDlgChannelOnly::BtnOKClick() {
    runEffect([this] { return process(); });
    closeAfterOk();
}

TDlgInvert::TDlgInvert(QWidget* parent) : TDlgChannelOnly(QStringLiteral("反相"), 1004, parent) {}

WalkOutcome TDlgInvert::process() {
    InvertKernel kernel(frameShape(), channelChoice());
    return walkSelection(link(), kernel);
}

TDlgReverse::TDlgReverse(QWidget* parent) : TDlgChannelOnly(QStringLiteral("反转"), 1005, parent) {}

// Opens block access for the document before the dialog runs. For non-empty data not held in
// memory it also takes a work buffer of the document's BufferSize. If that buffer cannot be had,
// it returns prFailed without showing the dialog.
int32_t TDlgReverse::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                             THostServiceProc HostCallback, const std::string& ProgramPath) {
    std::optional<WorkBuffer> work;
    if (Document) {
        blocks_.emplace(HostCallback, Context, Document->WaveIndex);
        if (Document->DataLength != 0 && !Document->InMemory) {
            work.emplace(*blocks_, Document->BufferSize);
            if (!work->data()) {
                showParameterError(QStringLiteral("内存不足!"));
                return prFailed;
            }
            work_ = work->data();
        }
    }
    // The optional work buffer lives until Execute returns, so work_ stays valid throughout the
    // base run.
    const int32_t result = TDialogPublicFilter::Execute(ProgressCallback, Document, Context, HostCallback, ProgramPath);
    // Cleared so that no pointer outlives the buffer.
    work_ = nullptr;
    return result;
}

WalkOutcome TDlgReverse::process() {
    const FrameExchanger exchange(frameShape(), channelChoice());
    // work_ is null when the data is in memory or empty.
    return reverseSelection(link(), *blocks_, work_, exchange);
}

} // namespace velmor::filters
