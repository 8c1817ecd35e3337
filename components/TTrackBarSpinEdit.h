#pragma once
// The numeric and time entry control of the dialogs: an edit holding the value as text in one of five formats
// (TrackBarSpinValues.h), an up-down pair and the Up/Down keys that step it within Min..Max, an arrow button that
// opens a track bar under the control while it is held, and a thin strip showing where the value lies in Min..Max.
// The edit's colour tells an invalid text, a value out of range, or the default value (magnitudes compared).
// A text that does not parse is no error: Position becomes 0, the edit shows the invalid colour, OnChange still
// fires and lastTextInvalid() tells the owner. OnChange may fire more than once for one change, because the
// control's own rewriting of the text counts as a change too. Reading Text rewrites the edit from Position.

#include "TrackBarSpinValues.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QProgressBar;
class QSlider;
class QToolButton;

namespace velmor {

class UpDownButtons;

// The pop-up's window: borderless, on top, never takes the focus; holds FPopUpTrackBar.
class TContainerForm : public QWidget {
    Q_OBJECT
public:
    explicit TContainerForm(QWidget* owner);
    QSlider* trackBar() const { return trackBar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSlider* trackBar_;
};

class TTrackBarSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TTrackBarSpinEdit(QWidget* parent = nullptr);

    long double Min() const { return FMin; }
    void setMin(long double value);
    long double Max() const { return FMax; }
    void setMax(long double value);
    long double Position() const { return FPosition; }
    void setPosition(long double value);
    long double Increment() const { return FIncrement; }
    void setIncrement(long double value) { FIncrement = value; }
    long double DefaultPosition() const { return FDefaultPosition; }
    void setDefaultPosition(long double value);
    TValueType ValueType() const { return FValueType; }
    void setValueType(TValueType type);
    int Precision() const { return FPrecision; }
    void setPrecision(int precision);
    int Digits() const { return FDigits; }
    void setDigits(int digits);
    // Rewrites the edit from Position first, so the text returned is the normal form of the value.
    QString Text();
    void setText(const QString& text);
    void setOnChange(std::function<void()> handler) { FOnChange = std::move(handler); }

    // Whether the last text read (typed or set) failed to parse; unlike the invalid colour it is not consumed. Ask
    // before reading Text, which rewrites the edit from Position and so reads a valid text anew.
    bool lastTextInvalid() const { return lastTextInvalid_; }
    // Steps as the up arrow (+1) or the down arrow (-1) does.
    void step(int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void FEditChange();
    void arrowPressed(const QPoint& at);
    void arrowMoved(const QPoint& at);
    void arrowReleased();
    void readText(const QString& text);
    void writeText();
    void UpdateEditColor();
    void UpdateProgress();
    void fireChange();

    long double FMin = 0, FMax = 1, FPosition = 0, FIncrement = 1, FDefaultPosition = 0;
    TValueType FValueType = vtInt;
    int FPrecision = 18;
    int FDigits = 0;
    std::function<void()> FOnChange;
    bool FInvalid = false;
    bool lastTextInvalid_ = false;
    bool FPopUpActive = false;
    int FLastMouseX = 0, FLastMouseY = 0;
    QLineEdit* FEdit;
    UpDownButtons* FUpDown;
    QToolButton* FArrowButton;
    QProgressBar* FProgress;
    TContainerForm* FPopUpContainer = nullptr;
};

} // namespace velmor
