#pragma once
// The one progress window of the program, shared by the host and every plug-in: a bar from Min to Max (or a blue
// pulse for a task of unknown length), a text line and the buttons Minimize, Pause/Continue and Cancel. Plug-ins
// poll it for pause and cancel through the progress callback. While shown it is application-modal, so the main
// window stays blocked for the whole run even after a plug-in's own dialog has closed.

#include "ProgressWindow.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace velmor {

class TProgressShape;

class TDlgProgress : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    // Registers itself as the program's progress window; unregisters when destroyed.
    TDlgProgress();
    ~TDlgProgress() override;

    void ShowProgress(int Min, int Max, const QString& Caption) override;
    void HideProgress() override;
    void ResetProgress() override;
    void SetPosition(int Value) override;
    void SetInformation(const QString& Text) override;
    int32_t GetState() override;

    // The colour the pulse shape shows now.
    QColor PulseColor() const;

public slots:
    void BtnCancelClick();
    void BtnMinimizeClick();
    void BtnPauseClick();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void SetPauseButton(bool paused);
    void SetBusyCursor(bool busy);

    QLabel* LBInformation;
    QProgressBar* JvSpecialProgress;
    TProgressShape* Shape1;
    QPushButton* BtnMinimize;
    QPushButton* BtnPause;
    QPushButton* BtnCancel;
    QTimer* Timer1;

    int32_t State = 0;
    bool Paused = false;
    bool Closable = false;
    bool CursorOverridden = false;
};

// The one progress window while it exists; null otherwise.
extern TDlgProgress* DlgProgress;

} // namespace velmor
