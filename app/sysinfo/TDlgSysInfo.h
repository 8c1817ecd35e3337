#pragma once
// "系统信息": the processor, its hyper-threading state and the memory, filled each time the dialog shows.

#include "SystemFacts.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace velmor {

class TDlgSysInfo : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSysInfo(std::unique_ptr<SystemFacts> facts = SystemFacts::real(), QWidget* parent = nullptr);

    static constexpr int kHelpContext = 1104;

    QLabel* label(const char* name) const;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

signals:
    void helpRequested(int context);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    std::unique_ptr<SystemFacts> facts_;
};

} // namespace velmor
