#pragma once
// The playback volume control of the main window: a band with a volume bar for the speaker destination of the mixer
// and one for each of its source lines that has a volume, in a collapsible band box under the buttons Collapse,
// Expand and Call Mixer. A bar moved by the user writes its value (0..65535) to its volume control; a change made
// elsewhere moves the bar without writing anything back. The updating flag keeps the control's own settings of the
// bars from being written.
// No mixer, or one the control cannot read: the band box is disabled, without a message. A failing read while the
// bands are built stops building further bands; failing reads later leave the bar where it is, failing writes are
// ignored. The mixer program starts only when MixerPath names an executable file.

#include <QWidget>

#include <memory>
#include <vector>

class QPushButton;
class QSlider;

namespace velmor {

class MixerConnection;
class TJvScrollMax;

class TMixerControlPlayVolume : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString MixerPath READ MixerPath WRITE setMixerPath)
    Q_PROPERTY(QString CaptionCallMixer READ CaptionCallMixer WRITE setCaptionCallMixer)
    Q_PROPERTY(QString CaptionCollapse READ CaptionCollapse WRITE setCaptionCollapse)
    Q_PROPERTY(QString CaptionExpand READ CaptionExpand WRITE setCaptionExpand)
public:
    explicit TMixerControlPlayVolume(QWidget* parent = nullptr);
    ~TMixerControlPlayVolume() override;

    // The ALSA device whose mixer is shown ("default" unless the owner sets the configured device before Open).
    QString mixerDevice() const { return device_; }
    void setMixerDevice(const QString& device) { device_ = device; }

    QString MixerPath() const { return mixerPath_; }
    void setMixerPath(const QString& path) { mixerPath_ = path; }
    QString CaptionCallMixer() const;
    void setCaptionCallMixer(const QString& caption);
    QString CaptionCollapse() const;
    void setCaptionCollapse(const QString& caption);
    QString CaptionExpand() const;
    void setCaptionExpand(const QString& caption);

    void Open();
    void Close();

    void ButtonCallMixerClick();
    void ButtonCollapseClick();
    void ButtonExpandClick();
    void VolumeTrackBarArrayChange(QSlider* bar);
    void MMMixmControlChange(quint32 controlId);
    void MMMixmLineChange(quint32 lineId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        quint32 lineId = 0;
        qint64 controlId = -1; // -1: the line has no volume control
        quint32 step = 65535;
        QString name;
        QSlider* bar = nullptr;
    };

    void OpenMixer();
    void CreateBands();
    void setBar(QSlider* bar, int value);

    QPushButton* buttonCollapse_;
    QPushButton* buttonExpand_;
    QPushButton* buttonCallMixer_;
    TJvScrollMax* scrollMax_;
    std::unique_ptr<MixerConnection> mixer_;
    std::vector<Line> lines_;
    QString device_ = "default";
    QString mixerPath_;
    bool updating_ = false;
};

} // namespace velmor
