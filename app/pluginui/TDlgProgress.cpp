/*
 * Runs one progress dialog that registers itself globally in its constructor (DlgProgress and
 * SetProgressWindow) and unregisters in its destructor. ShowProgress shows a bar for a known
 * range, or a pulsing shape driven by Timer1 when Min equals Max, and sets the state to running.
 * The buttons and the close box change State, which plug-ins read by polling GetState. Each update
 * pumps the event loop, so the window repaints and clicks arrive while work runs on the caller's
 * thread. While the dialog is shown, a wait cursor overrides the application's cursor;
 * CursorOverridden keeps it to one override, so show and hide stay balanced.
 */
#include "TDlgProgress.h"

#include "VelmorPlugInCommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <array>
#include <chrono>
#include <thread>

namespace velmor {

// Set by the constructor and cleared by the destructor only while it still points at that dialog,
// so destroying an older dialog leaves a newer one registered.
TDlgProgress* DlgProgress = nullptr;

namespace {

// The pulse of a task of unknown length: pure blue rising and falling. The index runs on across tasks.
constexpr std::array<int, 16> kPulseBlue = {64,  112, 144, 176, 192, 208, 224, 240,
                                            255, 224, 208, 192, 176, 144, 112, 64};
// Shared across the file, not held per dialog; ShowProgress resets it to 0 for each task of
// unknown length.
int pulseIndex = 0;

const QString kPause = QStringLiteral("暂停");
const QString kContinue = QStringLiteral("继续");

} // namespace

// A rounded rectangle filled with one colour, in place of the bar while the length is unknown.
class TProgressShape : public QWidget {
public:
    using QWidget::QWidget;
    // Set by Timer1Timer before each repaint; stays black until the first tick.
    QColor brush = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(brush);
        // The half-pixel inset keeps the antialiased one-pixel outline inside the widget; 6 is the
        // corner radius.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

TDlgProgress::TDlgProgress()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      LBInformation(new QLabel(QStringLiteral("..."), this)), JvSpecialProgress(new QProgressBar(this)),
      Shape1(new TProgressShape(this)), BtnMinimize(new QPushButton(QStringLiteral("最小化"), this)),
      BtnPause(new QPushButton(kPause, this)), BtnCancel(new QPushButton(QStringLiteral("取消"), this)),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("DlgProgress"));
    setWindowTitle(QStringLiteral(" "));
    // Application-modal: while the dialog is shown, input to every other window is blocked.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(344, 83);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(12);
    setFont(font);
    // Tracking lets mouseMoveEvent see moves with no button held, so the wait cursor comes back
    // after the pointer leaves a button.
    setMouseTracking(true);

    LBInformation->setObjectName(QStringLiteral("LBInformation"));
    LBInformation->setTextFormat(Qt::PlainText); // plug-in text
    LBInformation->setGeometry(6, 6, 332, 14);
    JvSpecialProgress->setObjectName(QStringLiteral("JvSpecialProgress"));
    JvSpecialProgress->setGeometry(4, 20, 333, 29);
    JvSpecialProgress->setFormat(QStringLiteral("%p%"));
    JvSpecialProgress->setAlignment(Qt::AlignCenter);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    // Shape1 takes the bar's exact rectangle, so swapping one for the other leaves the layout
    // unchanged.
    Shape1->setGeometry(JvSpecialProgress->geometry());
    Shape1->hide();
    BtnMinimize->setObjectName(QStringLiteral("BtnMinimize"));
    BtnMinimize->setGeometry(6, 54, 63, 25);
    BtnPause->setObjectName(QStringLiteral("BtnPause"));
    BtnPause->setGeometry(76, 54, 63, 25);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(264, 54, 75, 25);
    // Without auto-default, Enter presses none of the buttons. The filter turns the cursor into an
    // arrow over them.
    for (QPushButton* button : {BtnMinimize, BtnPause, BtnCancel}) {
        button->setAutoDefault(false);
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    connect(BtnCancel, &QPushButton::clicked, this, &TDlgProgress::BtnCancelClick);
    connect(BtnMinimize, &QPushButton::clicked, this, &TDlgProgress::BtnMinimizeClick);
    connect(BtnPause, &QPushButton::clicked, this, &TDlgProgress::BtnPauseClick);
    connect(Timer1, &QTimer::timeout, this, &TDlgProgress::Timer1Timer);
    FormCreate();
    // Registration comes last, after FormCreate, so other code can only reach a fully built
    // dialog.
    DlgProgress = this;
    SetProgressWindow(this);
}

TDlgProgress::~TDlgProgress() {
    SetBusyCursor(false);
    if (CurrentProgressWindow() == this) SetProgressWindow(nullptr);
    if (DlgProgress == this) DlgProgress = nullptr;
}

void TDlgProgress::FormCreate() {
    JvSpecialProgress->setRange(0, 100);
    Closable = false;
}

void TDlgProgress::ShowProgress(int Min, int Max, const QString& Caption) {
    JvSpecialProgress->setRange(Min, Max);
    // Equal bounds mean the length is unknown: (0,0) and (5,5) both show the pulse, while (0,100)
    // shows the bar and stops the timer.
    const bool unknownLength = Min == Max;
    JvSpecialProgress->setVisible(!unknownLength);
    Shape1->setVisible(unknownLength);
    if (unknownLength) {
        pulseIndex = 0;
        Timer1->start();
    } else {
        Timer1->stop();
    }
    LBInformation->setText(Caption);
    setWindowTitle(Caption);
    // Showing again clears a pause or cancel left over from an earlier run.
    State = psRunning;
    Closable = false;
    // Changing the flags of a shown window hides it; a hidden one takes them at once.
    if (!isVisible()) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Centring happens only on the first show; a window that is already visible keeps its
        // place.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // SetBusyCursor overrides only once, so repeated shows never stack wait cursors that a single
    // hide could not undo.
    SetBusyCursor(true);
    SetPauseButton(false);
    show();
    raise();
    // Lets the window paint before the caller goes back to its work.
    QCoreApplication::processEvents();
}

void TDlgProgress::HideProgress() {
    Closable = true;
    hide();
    // The flag is cleared only after hiding, because changing the flags of a shown window would
    // hide it.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    SetBusyCursor(false);
    // State is left as it is, so a cancel can still be read after the hide.
    Timer1->stop();
    SetPauseButton(false);
    QCoreApplication::processEvents();
}

void TDlgProgress::ResetProgress() {
    JvSpecialProgress->setValue(JvSpecialProgress->minimum());
    State = psRunning;
    QCoreApplication::processEvents();
}

void TDlgProgress::SetPosition(int Value) {
    JvSpecialProgress->setValue(Value);
    QCoreApplication::processEvents();
}

void TDlgProgress::SetInformation(const QString& Text) {
    LBInformation->setText(Text);
    QCoreApplication::processEvents();
}

int32_t TDlgProgress::GetState() {
    QCoreApplication::processEvents();
    // While paused, the plug-in spins on GetState; the 1 ms sleep keeps that loop from filling a
    // core.
    if (Paused) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return State;
}

QColor TDlgProgress::PulseColor() const { return Shape1->brush; }

// The pause button reads "继续" (tag -1) while paused, "暂停" (tag 0) otherwise.
void TDlgProgress::SetPauseButton(bool paused) {
    Paused = paused;
    BtnPause->setText(paused ? kContinue : kPause);
    BtnPause->setProperty("Tag", paused ? -1 : 0);
}

void TDlgProgress::BtnPauseClick() {
    // A tag of 0 means running, so a click pauses and reports psPaused. A tag of -1 means paused,
    // so a click resumes and reports psResumed.
    const bool running = BtnPause->property("Tag").toInt() == 0;
    SetPauseButton(running);
    State = running ? psPaused : psResumed;
}

void TDlgProgress::BtnCancelClick() {
    State = psCancelled;
    Closable = true;
}

void TDlgProgress::BtnMinimizeClick() {
    // Every visible top-level window is minimized, this dialog included.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->showMinimized();
}

void TDlgProgress::Timer1Timer() {
    Shape1->brush = QColor(0, 0, kPulseBlue[pulseIndex]);
    Shape1->update();
    // Wraps after 16 ticks: the 17th tick shows index 0 again.
    pulseIndex = (pulseIndex + 1) % static_cast<int>(kPulseBlue.size());
}

// The close box cancels, as the Cancel button does; the state stays for the plug-in's next poll.
void TDlgProgress::closeEvent(QCloseEvent* event) {
    BtnCancelClick();
    // Accepting the event hides the window. The wait cursor stays until HideProgress or the
    // destructor restores it.
    Timer1->stop();
    event->accept();
}

// Escape would only hide the window, leaving the task running with nothing to cancel it: treat it as the close box.
void TDlgProgress::reject() { close(); }

void TDlgProgress::SetBusyCursor(bool busy) {
    // The guard pairs exactly one set with one restore, so a second false, as in the destructor
    // after a hide, does nothing.
    if (busy && !CursorOverridden) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && CursorOverridden) QGuiApplication::restoreOverrideCursor();
    CursorOverridden = busy;
}

// The hourglass over the window, the arrow over its buttons, so that they look clickable.
void TDlgProgress::mouseMoveEvent(QMouseEvent* event) {
    // The buttons' filter switched the cursor to an arrow; moving back over the dialog body
    // switches it back to the wait cursor.
    if (CursorOverridden) QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    QDialog::mouseMoveEvent(event);
}

bool TDlgProgress::eventFilter(QObject* watched, QEvent* event) {
    if (CursorOverridden && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    return QDialog::eventFilter(watched, event);
}

} // namespace velmor
