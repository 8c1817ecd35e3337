/*
 * Dialogs for the two channel-only effects, Invert and Reverse. Both share a layout with a channel
 * group and OK, Cancel and Help buttons; OK runs process through runEffect and then closes.
 * Reverse also needs a scratch buffer obtained from the host before the dialog runs, and that
 * buffer is released when Execute returns.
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
    setIdentity({caption, caption + QStringLiteral("..."), helpContext, QString()});
    setWindowTitle(caption);
    // The fixed size matches the hand-placed geometry below: a group box on the left, buttons on
    // the right.
    setFixedSize(277, 93);

    auto* channels = new QGroupBox(QStringLiteral("选择操作声道(&C)"), this);
    channels->setObjectName(QStringLiteral("GrpBoxSelectChannel"));
    channels->setGeometry(4, 4, 189, 85);
    auto radio = [channels](const QString& name, const QString& text, int top) {
        auto* b = new QRadioButton(text, channels);
        b->setObjectName(name);
        b->setGeometry(9, top, 170, 20);
        return b;
    };
    RdoBtnBothChannel = radio(QStringLiteral("RdoBtnBothChannel"), QStringLiteral("双声道(&B)"), 15);
    RdoBtnLeftChannel = radio(QStringLiteral("RdoBtnLeftChannel"), QStringLiteral("左声道(&L)"), 37);
    RdoBtnRightChannel = radio(QStringLiteral("RdoBtnRightChannel"), QStringLiteral("右声道(&R)"), 59);
    RdoBtnBothChannel->setChecked(true);
    bindChannelGroup(RdoBtnBothChannel, RdoBtnLeftChannel, RdoBtnRightChannel, nullptr, nullptr);

    makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                {QRect(202, 5, 69, 23), QRect(202, 33, 69, 23), QRect(202, 65, 69, 23)}, [this] { BtnOKClick(); });
}

void TDlgChannelOnly::prepare() {
    // On a mono document the first button reads 单声道 and is forced on, so a left or right choice
    // kept from before cannot apply.
    const bool mono = document()->Format.Channels == 1;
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

int32_t TDlgReverse::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                             THostServiceProc HostCallback, const std::string& ProgramPath) {
    // The buffer lives only for this Execute call; work_ is only a raw view into it.
    std::optional<WorkBuffer> work;
    if (Document) {
        // blocks_ is rebuilt on every call with that call's callback and context. process
        // dereferences it, so it relies on Execute having run with a document.
        blocks_.emplace(HostCallback, Context, Document->WaveIndex);
        // A scratch block of BufferSize is needed only for data that is not in memory. If it
        // cannot be obtained, the user sees an error and the effect fails without the dialog ever
        // showing.
        if (Document->DataLength != 0 && !Document->InMemory) {
            work.emplace(*blocks_, Document->BufferSize);
            if (!work->data()) {
                showParameterError(QStringLiteral("内存不足!"));
                return prFailed;
            }
            work_ = work->data();
        }
    }
    const int32_t result = TDialogPublicFilter::Execute(ProgressCallback, Document, Context, HostCallback, ProgramPath);
    // Cleared because the buffer it points into is gone once work goes out of scope.
    work_ = nullptr;
    return result;
}

WalkOutcome TDlgReverse::process() {
    const FrameExchanger exchange(frameShape(), channelChoice());
    return reverseSelection(link(), *blocks_, work_, exchange);
}

} // namespace velmor::filters
