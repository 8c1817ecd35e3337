/*
 * Builds the spin edit from a line edit, an up-down pair, an arrow button and a progress strip,
 * plus a borderless pop-up window holding a track bar while the arrow is held. Typing reaches
 * FEditChange through textChanged, the up-down pair and the Up/Down keys reach step, and mouse
 * events on the arrow button are filtered here into arrowPressed, arrowMoved and arrowReleased,
 * which create, drive and delete the pop-up. Each path either reads FPosition from the text
 * (readText) or rewrites the text from FPosition (writeText), then refreshes the edit colour and
 * the strip and calls the owner's handler. FInvalid is set by a failed read and cleared by the
 * next colour update.
 */
#include "TTrackBarSpinEdit.h"

#include "Rounding.h"
#include "UpDownButtons.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace velmor {
namespace {
// Tolerance for treating long doubles as equal. A Min..Max span below it gets no strip update and
// no drag. A Position whose magnitude is within it of the default's gets the default colour.
constexpr long double kTiny = 1e-6L;

// Gives the track bar's thumb its length; the rest of the look stays the application style's.
class ThumbLengthStyle : public QProxyStyle {
public:
    explicit ThumbLengthStyle(int length) : length_(length) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Only the slider length is replaced; every other metric is passed through to the wrapped
        // style.
        return metric == PM_SliderLength ? length_ : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int length_;
};
} // namespace

// A tool window that neither activates nor accepts focus, so the line edit keeps the keyboard
// focus while the pop-up is shown.
TContainerForm::TContainerForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      trackBar_(new QSlider(Qt::Horizontal, this)) {
    setObjectName("FPopUpContainer");
    setWindowTitle(" ");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    trackBar_->setObjectName("FPopUpTrackBar");
    trackBar_->setTickPosition(QSlider::NoTicks);
    trackBar_->setFocusPolicy(Qt::NoFocus);
}

// The track bar fills the whole window, so the geometry given to the form in arrowPressed is the
// slider's geometry.
void TContainerForm::resizeEvent(QResizeEvent*) { trackBar_->setGeometry(rect()); }

TTrackBarSpinEdit::TTrackBarSpinEdit(QWidget* parent)
    : QWidget(parent), FEdit(new QLineEdit("0", this)), FUpDown(new UpDownButtons(this)),
      FArrowButton(new QToolButton(this)), FProgress(new QProgressBar(this)) {
    FEdit->setObjectName("FEdit");
    FUpDown->setObjectName("FUpDown");
    FArrowButton->setObjectName("FArrowButton");
    FProgress->setObjectName("FProgress");
    FArrowButton->setText(QString::fromUtf8("▼"));
    FArrowButton->setFocusPolicy(Qt::NoFocus);
    FUpDown->setFocusPolicy(Qt::NoFocus);
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FProgress->setTextVisible(false);
    setFocusProxy(FEdit);
    // Any setText on FEdit also lands here, including writeText's own rewrites, so a programmatic
    // change re-reads the text and fires OnChange a second time.
    connect(FEdit, &QLineEdit::textChanged, this, [this] { FEditChange(); });
    connect(FUpDown, &UpDownButtons::stepped, this, &TTrackBarSpinEdit::step);
    // Filters route the edit's Up/Down keys and the arrow button's mouse events into eventFilter.
    FEdit->installEventFilter(this);
    FArrowButton->installEventFilter(this);
    resize(101, 25);
    layoutChildren(); // a hidden widget gets its resize event only when shown
}

// Only the colour and the strip follow; the text is not rewritten, Position is not clamped and
// OnChange does not fire.
void TTrackBarSpinEdit::setMin(long double value) {
    FMin = value;
    UpdateProgress();
    UpdateEditColor();
}

void TTrackBarSpinEdit::setMax(long double value) {
    FMax = value;
    UpdateProgress();
    UpdateEditColor();
}

// When the written text differs, textChanged runs FEditChange, which re-reads the text into
// FPosition. For example, vtFloat with 0 digits turns 1.4 into the text "1", so Position becomes
// 1.
void TTrackBarSpinEdit::setPosition(long double value) {
    FPosition = value;
    writeText();
    UpdateEditColor();
    fireChange();
}

void TTrackBarSpinEdit::setDefaultPosition(long double value) {
    FDefaultPosition = value;
    UpdateEditColor();
}

void TTrackBarSpinEdit::setValueType(TValueType type) {
    FValueType = type;
    // The zero digits stay in place if the type is later switched back to vtFloat.
    if (type == vtInt) FDigits = 0;
    writeText();
    UpdateEditColor();
}

void TTrackBarSpinEdit::setPrecision(int precision) {
    FPrecision = precision;
    writeText();
    UpdateEditColor();
}

void TTrackBarSpinEdit::setDigits(int digits) {
    FDigits = digits;
    writeText();
    UpdateEditColor();
}

QString TTrackBarSpinEdit::Text() {
    writeText();
    return FEdit->text();
}

// readText is repeated because an unchanged text emits no textChanged, and Position must still
// come from it.
void TTrackBarSpinEdit::setText(const QString& text) {
    FEdit->setText(text);
    readText(text);
    UpdateProgress();
    fireChange();
}

// It moves only if not already at the limit in that direction, then clamps. With Min 0, Max 1,
// Increment 1 and Position 0.5, up gives 1.5, which is clamped to 1. Above Max, up does nothing
// and down subtracts.
void TTrackBarSpinEdit::step(int direction) {
    if (direction > 0 && FPosition < FMax) {
        FPosition += FIncrement;
        if (FPosition > FMax) FPosition = FMax;
    } else if (direction < 0 && FPosition > FMin) {
        FPosition -= FIncrement;
        if (FPosition < FMin) FPosition = FMin;
    }
    writeText();
    UpdateProgress();
    fireChange(); // also when the value did not move: owners count on it
}

void TTrackBarSpinEdit::FEditChange() {
    // Stores the value without rewriting the text, which would move the caret under the user's typing.
    readText(FEdit->text());
    UpdateEditColor();
    UpdateProgress();
    fireChange();
}

void TTrackBarSpinEdit::readText(const QString& text) {
    // On failure TextToValue sets FPosition to 0.
    lastTextInvalid_ = !TextToValue(text.toStdString(), FValueType, FPosition);
    FInvalid = lastTextInvalid_;
}

void TTrackBarSpinEdit::writeText() {
    // For vtInt, ValueToText also rounds FPosition in place.
    const QString text = QString::fromStdString(ValueToText(FPosition, FValueType, FPrecision, FDigits));
    // An unchanged value writes nothing, so it causes no textChanged and no re-read.
    if (text != FEdit->text()) FEdit->setText(text);
}

// Precedence is invalid, then out of range, then default, then normal.
void TTrackBarSpinEdit::UpdateEditColor() {
    SpinEditState state = SpinEditState::Normal;
    if (FInvalid) {
        FInvalid = false;
        state = SpinEditState::Invalid;
    } else if (FPosition > FMax || FPosition < FMin) {
        state = SpinEditState::OutOfRange;
    } else if (std::fabs(std::fabs(FPosition) - std::fabs(FDefaultPosition)) < kTiny) {
        state = SpinEditState::Default;
    }
    QPalette palette = FEdit->palette();
    // The colour is derived from this widget's own Base colour, not from the edit's possibly
    // tinted palette.
    palette.setColor(QPalette::Base, spinEditColor(this->palette().color(QPalette::Base), state));
    FEdit->setPalette(palette);
}

void TTrackBarSpinEdit::UpdateProgress() {
    // A span below kTiny, which includes Max < Min, leaves the strip as it was and avoids dividing
    // by zero.
    if (FMax - FMin < kTiny) return;
    // With Min 0, Max 200 and Position 50, the value is 25. An out-of-range Position is clamped to
    // the bar's 0..100.
    FProgress->setValue(static_cast<int>(std::clamp<int64_t>(RoundHalfEven((FPosition - FMin) / (FMax - FMin) * 100),
                                                             FProgress->minimum(), FProgress->maximum())));
}

void TTrackBarSpinEdit::fireChange() {
    if (FOnChange) FOnChange();
}

bool TTrackBarSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed, so the line edit does not also handle it.
            return true;
        }
    } else if (watched == FArrowButton) {
        // The button keeps the mouse while held, so the drag arrives here; the button's own handling goes on.
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool left = mouse->button() == Qt::LeftButton;
            if (type == QEvent::MouseButtonPress && left)
                arrowPressed(mouse->position().toPoint());
            else if (type == QEvent::MouseMove)
                arrowMoved(mouse->position().toPoint());
            else if (type == QEvent::MouseButtonRelease && left)
                arrowReleased();
        }
    }
    // All other events, including the arrow button's own mouse events, are passed on, so the
    // button still shows itself pressed.
    return QWidget::eventFilter(watched, event);
}

void TTrackBarSpinEdit::arrowPressed(const QPoint& at) {
    // Max = Min has no range to drag over: the button only goes down and up.
    if (FPopUpActive || std::fabs(FMax - FMin) < kTiny) return;
    // A 101×25 control gives 101 − 12 = 89 slider steps.
    const int range = width() - height() / 2;
    if (range <= 0) return;
    FPopUpActive = true;
    FPopUpContainer = new TContainerForm(this);
    QSlider* bar = FPopUpContainer->trackBar();
    // For a height of 25 the thumb is RoundHalfEven(15.0) = 15 px long.
    auto* thumb = new ThumbLengthStyle(static_cast<int>(RoundHalfEven(0.6L * height())));
    // Parenting the style to the form deletes it together with the pop-up.
    thumb->setParent(FPopUpContainer);
    bar->setStyle(thumb);
    bar->setRange(0, range);
    // With Min 0, Max 200, Position 100 and range 89, the value is RoundHalfEven(44.5) = 44.
    bar->setValue(static_cast<int>(RoundHalfEven((FPosition - FMin) / (FMax - FMin) * range)));
    // Shifted so that the thumb lies under the arrow button, then kept on the screen.
    QRect frame(mapToGlobal(QPoint(0, height() + 1)), QSize(width(), FEdit->height()));
    // The frame is shifted right by range − value, 45 px in the example above. Low values move it
    // further right, high values less.
    frame.translate(range - bar->value(), 0);
    const QRect screenArea = screen()->geometry();
    // The right edge is clamped first and the left edge last, so a frame wider than the screen
    // ends up aligned to the screen's left edge.
    if (frame.right() > screenArea.right()) frame.moveRight(screenArea.right());
    if (frame.left() < screenArea.left()) frame.moveLeft(screenArea.left());
    FPopUpContainer->setGeometry(frame);
    FPopUpContainer->show();
    // Only the difference from this x is used later, so the drag is relative to where the press
    // started.
    FLastMouseX = at.x();
    FLastMouseY = at.y();
}

void TTrackBarSpinEdit::arrowMoved(const QPoint& at) {
    if (!FPopUpActive) return;
    QSlider* bar = FPopUpContainer->trackBar();
    // The mouse's horizontal movement in button coordinates is added to the slider value, and
    // QSlider keeps the result within 0..range.
    bar->setValue(bar->value() + (at.x() - FLastMouseX));
    FLastMouseX = at.x();
    FLastMouseY = at.y();
    // A bar value of 89 out of a maximum of 89 gives Max, and 0 gives Min.
    FPosition = FMin + static_cast<long double>(bar->value()) / bar->maximum() * (FMax - FMin);
    writeText();
    UpdateProgress();
    fireChange();
}

void TTrackBarSpinEdit::arrowReleased() {
    if (!FPopUpActive) return;
    FPopUpActive = false;
    FPopUpContainer->hide();
    // Deleting the form also deletes its track bar and its ThumbLengthStyle child.
    delete FPopUpContainer;
    FPopUpContainer = nullptr;
}

void TTrackBarSpinEdit::resizeEvent(QResizeEvent*) { layoutChildren(); }

void TTrackBarSpinEdit::layoutChildren() {
    const int w = width(), h = height();
    // For a height of 25, e = RoundHalfEven(18.33) = 18 and button = RoundHalfEven(11.12) = 11. At
    // a width of 101 the edit is 79 wide, the up-down pair sits at x 79 and the arrow at x 90.
    const int e = static_cast<int>(RoundHalfEven(h * 22 / 30.0L));
    const int button = static_cast<int>(RoundHalfEven(0.618L * e));
    FEdit->setGeometry(0, 0, w - 2 * button, e);
    FUpDown->setGeometry(w - 2 * button, 0, button, e);
    FArrowButton->setGeometry(w - button, 0, button, e);
    // The strip starts one pixel above the edit's bottom edge and runs under the buttons across
    // the full width; it is 8 px high in the example above.
    FProgress->setGeometry(0, e - 1, w, h - e + 1);
}

} // namespace velmor
