#pragma once
// Invert and reverse: two effects whose only setting is the channel choice, on one small form (caption, undo and
// progress texts and help page differ). Invert turns every chosen sample's sign; reverse puts the selection's
// frames in the opposite order.
//
// Rules: the dialog base's (no presets). On a mono document the both-channels button reads "单声道". Reverse on a
// document in its temporary file first asks the host for a work buffer of one window: a refusal shows
// "内存不足!" (caption "错误") and gives prFailed without the dialog; the buffer goes back to the host on every path
// once the dialog has closed.

#include "HostBlocks.h"
#include "TDialogPublicFilter.h"

#include <optional>

namespace velmor::filters {

class TDlgChannelOnly : public TDialogPublicFilter {
    Q_OBJECT
public:
    TDlgChannelOnly(const QString& caption, int helpContext, QWidget* parent);

protected:
    void prepare() override;
    // The effect's passes over the selection.
    virtual WalkOutcome process() = 0;

private:
    void BtnOKClick();

    QRadioButton* RdoBtnBothChannel;
    QRadioButton* RdoBtnLeftChannel;
    QRadioButton* RdoBtnRightChannel;
};

class TDlgInvert : public TDlgChannelOnly {
    Q_OBJECT
public:
    explicit TDlgInvert(QWidget* parent = nullptr);

protected:
    WalkOutcome process() override;
};

class TDlgReverse : public TDlgChannelOnly {
    Q_OBJECT
public:
    explicit TDlgReverse(QWidget* parent = nullptr);

    // The base's Execute, with the work buffer of a temporary-file document held around it.
    int32_t Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                    THostServiceProc HostCallback, const std::string& ProgramPath);

protected:
    WalkOutcome process() override;

private:
    std::optional<HostBlocks> blocks_;
    uint8_t* work_ = nullptr;
};

} // namespace velmor::filters
