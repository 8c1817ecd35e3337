#pragma once
// While an effect that changes the document's length works: the progress window shows with a caption, the dialog
// hides (or stays, as the effect wants) and the cursor is busy; all three come back when the guard goes, on every
// path.

#include "EffectLink.h"

#include <QDialog>
#include <QGuiApplication>

#include <string>

namespace velmor::filters {

class BusyDialog {
public:
    BusyDialog(QDialog& dialog, sdk::EffectLink& link, const std::string& caption, bool hideDialog = true)
        : dialog_(dialog), link_(link), hidden_(hideDialog) {
        link_.progress().show(caption);
        if (hidden_) dialog_.hide();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyDialog() {
        QGuiApplication::restoreOverrideCursor();
        if (hidden_) dialog_.show();
        link_.progress().hide();
    }
    BusyDialog(const BusyDialog&) = delete;
    BusyDialog& operator=(const BusyDialog&) = delete;

private:
    QDialog& dialog_;
    sdk::EffectLink& link_;
    bool hidden_;
};

} // namespace velmor::filters
