#pragma once
// "输入输出设备选择": the wave mapper and the output devices with what each can do; OK stores the chosen device in
// the options and saves them (a failed save is shown, and the dialog stays open). The caller then hands the
// device to whoever plays through it. Device names are kept whole: ALSA's are often longer than 32 characters.

#include "UnitTWaveDevCap.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TOptions;

namespace velmor {

class Prompts;

class TDlgDeviceInfo : public QDialog {
    Q_OBJECT
public:
    TDlgDeviceInfo(const TWaveDeviceCapability& capability, TOptions& options, Prompts& prompts,
                   QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1004;
    static constexpr const char* kMapperName = "WAVE MAPPER";

    // True when OK stored a device.
    bool Execute();

    QListWidget* ListBoxDeviceName;
    QListWidget* ListBoxRecordFormat;
    QListWidget* ListBoxPlaybackFormat;
    QLabel *LBRSChannels, *LBPSChannels, *LBPSLRVolume, *LBPSPitch, *LBPSPlaybackRate, *LBPSVolume, *LBPSSync,
        *LBPSSampleAccurate;
    QPushButton *OKBtn, *CancelBtn, *HelpBtn;

signals:
    void helpRequested(int context);

private:
    void FormShow();
    void ShowDevice(int row);
    void OKBtnClick();

    const TWaveDeviceCapability& capability_;
    TOptions& options_;
    Prompts& prompts_;
};

} // namespace velmor
