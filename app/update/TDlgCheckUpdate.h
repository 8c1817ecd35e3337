#pragma once
// "检查新版本": each time the dialog becomes active it asks the product's web site for the newest release and shows
// the answer in its status line, with up to four download links. Everything it shows from the answer is plain
// text; a link opens only an http or https address. Activations while a query runs are ignored, so one query
// never starts inside another.

#include "UpdateCheck.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmor {

class Prompts;
class THyperLink;

class TDlgCheckUpdate : public QDialog {
    Q_OBJECT
public:
    // True when the machine may reach the network; the default asks the system and says yes when it cannot tell.
    using OnlineProbe = std::function<bool()>;

    TDlgCheckUpdate(Prompts& prompts, const QString& settingsFolder, UpdateSources sources = defaultUpdateSources(),
                    OnlineProbe online = {}, QWidget* parent = nullptr);

    void Execute();
    void FormActivate();
    bool Checking() const { return check_.running(); }

    QLabel* LBState;
    QLabel* Label1;
    QProgressBar* Animate1;
    std::array<THyperLink*, 4> HyperLinks;
    THyperLink* HyperLink5;
    QPushButton* BtnOK;

protected:
    bool event(QEvent* e) override;

private:
    void checked(const UpdateOutcome& outcome);
    void HyperLink5Click();

    Prompts& prompts_;
    UpdateCheck check_;
    OnlineProbe online_;
};

// The system's view of the network: false only when it knows the machine is offline.
bool systemSaysOnline();

} // namespace velmor
