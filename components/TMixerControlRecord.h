#pragma once
// The recording source control of the recording dialog: the items of the mixer's recording choice as a check list
// (which source or sources are recorded) and the volume of the current source as a vertical bar whose top is the
// loudest (Volume = Max - position). A single choice checks one item at a time; a several choice toggles the clicked
// item. Changes made elsewhere move the checks and the bar without writing anything back; the updating flag keeps the
// control's own settings from being written. Close puts back the whole choice found at Open.
// At most 31 items are shown; an item whose text names no source line, or a source without a volume, disables the
// bar at its minimum. No mixer: the check list and the bar are disabled, without a message. Failing reads end the
// current update, failing writes are ignored. The mixer program starts only when MixerPath names an executable file,
// on its input-devices page.

#include <QWidget>

#include <memory>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class QSlider;

namespace velmor {

class MixerConnection;

class TMixerControlRecord : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString MixerPath READ MixerPath WRITE setMixerPath)
    Q_PROPERTY(QString CaptionRecordPort READ CaptionRecordPort WRITE setCaptionRecordPort)
    Q_PROPERTY(QString CaptionVolume READ CaptionVolume WRITE setCaptionVolume)
    Q_PROPERTY(QString CaptionCallMixer READ CaptionCallMixer WRITE setCaptionCallMixer)
    Q_PROPERTY(int RecordPort READ RecordPort WRITE setRecordPort)
    Q_PROPERTY(int Volume READ Volume WRITE setVolume)
public:
    static constexpr int kMaxItems = 31;
    // What pavucontrol, Debian's mixer program, takes to open on its input devices.
    static constexpr const char* kInputDevicesArgument = "--tab=4";

    explicit TMixerControlRecord(QWidget* parent = nullptr);
    ~TMixerControlRecord() override;

    QString mixerDevice() const { return device_; }
    void setMixerDevice(const QString& device) { device_ = device; }

    QString MixerPath() const { return mixerPath_; }
    void setMixerPath(const QString& path) { mixerPath_ = path; }
    QString CaptionRecordPort() const;
    void setCaptionRecordPort(const QString& caption);
    QString CaptionVolume() const;
    void setCaptionVolume(const QString& caption);
    QString CaptionCallMixer() const;
    void setCaptionCallMixer(const QString& caption);
    int RecordPort() const;
    void setRecordPort(int item);
    int Volume() const;
    void setVolume(int volume);

    void Open();
    void Close();

    void CheckListBoxRecordPortClick();
    void TrackBarVolumeChange();
    void ButtonCallMixerClick();
    void SyncRecordPort();
    void SyncVolume();
    void MMMixmControlChange(quint32 controlId);
    void MMMixmLineChange(quint32 lineId);

    // Wide enough for the longest item, the mixer button and the volume bar.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Source {
        quint32 lineId = 0;
        qint64 controlId = -1; // -1: no volume control
        quint32 step = 65535;
        QString name;
    };

    void OpenMixer();
    bool readSelection(std::vector<uint32_t>& values);
    void setBar(int position);

    QGroupBox* groupRecordPort_;
    QListWidget* checkList_;
    QPushButton* buttonCallMixer_;
    QGroupBox* groupVolume_;
    QSlider* trackBar_;
    std::unique_ptr<MixerConnection> mixer_;
    QString device_ = "default";
    QString mixerPath_;
    bool updating_ = false;

    quint32 waveInLine_ = 0;
    quint32 channels_ = 0;
    qint64 selectionControl_ = -1;
    bool several_ = false;
    int itemCount_ = 0;
    std::vector<Source> sources_;
    qint64 currentVolumeControl_ = -1;
    std::vector<uint32_t> selectionAtOpen_;
};

} // namespace velmor
