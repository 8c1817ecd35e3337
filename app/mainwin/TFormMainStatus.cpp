// The working-information texts and the status bar of the main window: the time format (double click and its menu),
// the format menus of status panels 2, 3 and 4 with their undo step, the display menu of panel 6, and the side pane
// beside the wave with its button and splitter. The time fields' editing is TimeFieldEditor's.
#include "TFormMain.h"

#include "TOptions.h"
#include "TWaveObjectManager.h"
#include "TimeFieldEditor.h"
#include "ViewStore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

#include <algorithm>

namespace velmor {

// ---- time format

void TFormMain::SetViewFormat(int32_t viewFormat) {
    if (viewFormat < 1 || viewFormat > 4) return;
    manager_->SetViewFormat(viewFormat);
    options_.ViewFormat = viewFormat;
    RefreshTimeFields();
    RefreshStatusBar();
    RefreshCommandStates();
    RefreshCueView();
    Repaint(rpHRuler);
}

bool TFormMain::EditingTimeField() const { return timeFields_->editing(); }

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("StatusPanel")) && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            panels_.contains(qobject_cast<QLabel*>(watched))) {
            StatusPanelClick(name.mid(11).toInt());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const QString name = watched->objectName();
        if (qobject_cast<QLabel*>(watched) &&
            (name == QLatin1String("STTCurrentTime") || name == QLatin1String("STTCurrentTimeName"))) {
            if (!manager_->NoActiveWave()) SetViewFormat(manager_->FViewFormat % 4 + 1);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- status bar format menus

void TFormMain::StatusPanelClick(int panel) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || active.IsPlaying()) return;
    if (panel != 2 && panel != 3 && panel != 4 && panel != 6) return;
    TWaveFormatRecord format;
    active.GetFormat(format);
    const char* name = panel == 2   ? "PPMFrequency"
                       : panel == 3 ? "PPMBitRate"
                       : panel == 4 ? "PPMChannels"
                                    : "PPMDisplay";
    QMenu* popup = menu(name);
    if (panel == 2) {
        bool matched = false;
        for (QAction* item : popup->actions()) {
            if (item->objectName() == QLatin1String("PPMFreqItem8")) continue;
            const bool current = item->text() == QString::number(format.SamplesPerSec);
            item->setChecked(current);
            matched = matched || current;
        }
        QAction* custom = actions_.value("PPMFreqItem8");
        custom->setChecked(!matched);
        custom->setEnabled(actions_.value("MItemFileInfo")->isEnabled());
    } else if (panel == 3 || panel == 4) {
        const uint32_t value = panel == 3 ? format.BitsPerSample : format.Channels;
        const QList<QAction*> items = popup->actions();
        items[0]->setChecked(value == (panel == 3 ? 8u : 1u));
        items[1]->setChecked(value == (panel == 3 ? 16u : 2u));
    }
    popup->popup(panels_[panel]->mapToGlobal(QPoint(0, 0)));
}

void TFormMain::PPMFormatItemClick(char which, int tag) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    if (which == 'F' && tag == 8) { // another rate: File > Information
        actions_.value("MItemFileInfo")->trigger();
        return;
    }
    TWaveFormatRecord old;
    active.GetFormat(old);
    TWaveFormatRecord format = old;
    const char* caption = "";
    if (which == 'F' && tag >= 1 && tag <= 7) {
        format = MakeWaveFormat(kStatusRates[tag - 1], old.Channels, old.BitsPerSample);
        caption = "修改频率";
    } else if (which == 'B' && (tag == 1 || tag == 2)) {
        format = MakeWaveFormat(old.SamplesPerSec, old.Channels, tag == 1 ? 8 : 16);
        caption = "修改位数";
    } else if (which == 'C' && (tag == 1 || tag == 2)) {
        format = MakeWaveFormat(old.SamplesPerSec, uint32_t(tag), old.BitsPerSample);
        caption = "修改通道数";
    } else {
        return;
    }
    const int n = manager_->GetActiveWave();
    if (manager_->FEnableUndo && manager_->UndoRedoManager()) {
        TUndoRedoManager& undo = *manager_->UndoRedoManager();
        if (!undo.BeginUndoEntry(n, umFormat, caption, &old, kUndoFormatSize, kUndoFormatSize) ||
            !undo.BeginRedoEntry(n, umFormat, &format, kUndoFormatSize, kUndoFormatSize))
            undo.CancelEntry(n);
    }
    if (!manager_->ChangeView([&](WaveObjectView& v) { return v.SetFormat(format); })) return;
    view_->change(&WaveObjectView::DisplayAll);
    RefreshTitle();
    RefreshStatusBar();
    RefreshCommandStates();
}

// ---- side pane

void TFormMain::setupSidePane() {
    auto* button = findChild<QPushButton*>("ButtonMaxWaveShape");
    connect(button, &QPushButton::clicked, this, &TFormMain::ButtonMaxWaveShapeClick);
    SplitterMain->setChildrenCollapsible(false);
    PageControlMultiFunction->setMinimumWidth(1);
    connect(SplitterMain, &QSplitter::splitterMoved, this, [this] { SplitterMainMoved(); });
}

// A splitter that is not shown yet answers no useful sizes: the width given last stands for it until then.
int TFormMain::SidePaneWidth() const {
    return SplitterMain->isVisible() ? SplitterMain->sizes().value(0) : sidePaneWidth_;
}

void TFormMain::SetSidePaneWidth(int width) {
    const int total = SplitterMain->sizes().value(0) + SplitterMain->sizes().value(1);
    // Shown: the pane takes its part of the splitter. Not yet: the wave area's stretch takes the rest at the layout.
    width = SplitterMain->isVisible() ? std::clamp(width, 1, std::max(total - 1, 1)) : std::max(width, 1);
    sidePaneWidth_ = width;
    SplitterMain->setSizes({width, SplitterMain->isVisible() ? std::max(total - width, 1) : 1});
    sidePaneStored(width);
}

// The width goes to the options and the button shows which way it will move the pane.
void TFormMain::sidePaneStored(int width) {
    options_.PageControlMultiFunctionWidth = std::max(width, 1);
    auto* button = findChild<QPushButton*>("ButtonMaxWaveShape");
    button->setText(width > 1 ? QStringLiteral("<---|") : QStringLiteral("|--->"));
    button->clearFocus();
}

void TFormMain::ButtonMaxWaveShapeClick() {
    const int width = SidePaneWidth();
    if (width < 2) {
        SetSidePaneWidth(SidePaneRestoreWidth > 1 ? SidePaneRestoreWidth : kSidePaneDesignWidth);
    } else {
        SidePaneRestoreWidth = width;
        SetSidePaneWidth(1);
    }
}

void TFormMain::SplitterMainMoved() {
    if (SidePaneWidth() < 1)
        SetSidePaneWidth(1);
    else
        sidePaneStored(SidePaneWidth());
}

} // namespace velmor
