#pragma once
// The parts the decode dialogs share: the range controls (a track bar over the file's whole seconds with its time
// labels, "Set Begin" and "Set End" and the selected length) and the "Decode!", "Cancel" and "Help" buttons.
//
// Rules: SetDuration makes the selection the whole bar. "Set Begin" and "Set End" take the bar's position as the
// range's start or end; "Set End" also ends "to the end of the file", unless it is pressed at the bar's maximum,
// which keeps every decoded byte behind the last whole second. While the begin lies after the end the length shows
// as "--"; the dialog hears of each change with the range's validity. "Help" shows the codec hint box. Texts are
// Chinese when UseChinese() says so at construction.

#include "CodecData.h"

#include <QObject>

#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace velmor::codecs {

class TDecodeRangeControls : public QObject {
    Q_OBJECT
public:
    // The controls become children of dialog; changed(valid) follows every change of the selection.
    TDecodeRangeControls(QWidget* dialog, std::function<void(bool valid)> changed);

    void SetDuration(int64_t seconds);
    int64_t Seconds() const { return FSeconds; }
    TDecodeRange Range() const { return FRange; }

    void SetBeginClick();
    void SetEndClick();

    // Not yet placed: the times around the bar, and the length with the two buttons.
    QGridLayout* Times;
    QHBoxLayout* Length;
    QSlider* TrackBarDuration;
    QLabel *LabelBeginTime, *LabelBeginPos, *LabelEndTime, *LabelEndPos, *LabelCurrentTime, *LabelSelectedLength,
        *LabelLength;
    QPushButton *ButtonSetBegin, *ButtonSetEnd;

private:
    void showSelection();

    std::function<void(bool)> FChanged;
    TDecodeRange FRange;
    int64_t FSeconds = 0;
};

struct TDecodeButtons {
    QPushButton* Decode;
    QPushButton* Cancel;
    QPushButton* Help;
};

// Decode! (the default button), Cancel and Help as children of dialog, Help already showing the hint box.
TDecodeButtons BuildDecodeButtons(QWidget* dialog);

} // namespace velmor::codecs
