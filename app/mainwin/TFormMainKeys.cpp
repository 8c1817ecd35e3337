// The cursor and selection keys, panning and the view scales, the clipboard slots and the clip and history flushes,
// the drags of the rulers and the overview bar, the wheel, the time format and the time fields.
#include "TFormMain.h"

#include "Length2Time.h"
#include "PaintBox.h"
#include "Prompts.h"
#include "Rounding.h"
#include "TClipboardArrayManager.h"
#include "TInternalClipboard.h"
#include "TOptions.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace velmor {

namespace {

struct State {
    TWaveRegionRecord region{};
    TWaveViewRecord view{};
    TWaveFormatRecord format{};
    int64_t length = 0;
};

} // namespace

// Frames per pixel as whole frames, in bytes (0 when zoomed in below half a frame per pixel).
int64_t TFormMain::keyStep() const {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    if (!format.BlockAlign) return 0;
    const int width = std::max(PaintBoxWaveShape->width(), 1);
    return int64_t(format.BlockAlign) *
           RoundHalfEven(static_cast<long double>(view.ViewLength / format.BlockAlign) / width);
}

// Moves both ends of the view by shift bytes, held inside the data with its length kept.
void TFormMain::shiftView(int64_t shift) {
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    const int64_t length = active.GetDataLength();
    const int64_t aligned = format.BlockAlign ? length - length % format.BlockAlign : length;
    int64_t start = int64_t(view.ViewStart) + shift, end = int64_t(view.ViewEnd) + shift;
    if (start < 0) {
        start = 0;
        end = view.ViewLength;
    } else if (end > aligned) {
        end = aligned;
        start = std::max<int64_t>(aligned - view.ViewLength, 0);
    }
    view.ViewStart = uint32_t(start);
    view.ViewEnd = uint32_t(end);
    view.ViewLength = uint32_t(end - start);
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    manager_->SetRedrawWave(true);
    Repaint(rpAll);
    RefreshTimeFields();
}

// A ruler drag of one pixel (or of a pixel's worth of frames when the box is wider than the view): towards the
// left shows later audio.
void TFormMain::pan(int direction) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    if (!format.BlockAlign) return;
    const int width = std::max(PaintBoxWaveShape->width(), 1);
    int64_t pixels = 1;
    if (width >= int64_t(view.ViewLength))
        pixels = RoundHalfEven(static_cast<long double>(width) / std::max<uint32_t>(view.ViewLength, 1)) + 1;
    const int64_t frames =
        RoundHalfEven(static_cast<long double>(view.ViewLength / format.BlockAlign) * pixels / width);
    shiftView(direction * frames * format.BlockAlign);
}

void TFormMain::MItemViewPanLeftClick() { pan(1); }
void TFormMain::MItemViewPanRightClick() { pan(-1); }

void TFormMain::verticalPan(int pixels) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    active.GetView(view);
    view.VerticalOffset += pixels;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    Repaint(rpWave | rpVRuler);
}

void TFormMain::MItemViewPanUpClick() { verticalPan(-1); }
void TFormMain::MItemViewPanDownClick() { verticalPan(1); }

void TFormMain::MItemViewScaleClick(int tag) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    TWaveRegionRecord region;
    active.GetView(view);
    active.GetRegion(region);
    const int64_t width = PaintBoxWaveShape->width();
    const int64_t lengths[] = {width / 10, width / 5, width, width * 10, width * 100, width * 1000};
    if (tag < 1 || tag > 6) return;
    const int64_t start = region.SelStart, end = std::min<int64_t>(start + lengths[tag - 1], UINT32_MAX);
    view.ViewStart = uint32_t(start);
    view.ViewEnd = uint32_t(end);
    view.ViewLength = uint32_t(end - start);
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    manager_->SetRedrawWave(true);
    Repaint(rpAll);
    RefreshTimeFields();
}

// ---- cursor and selection keys

void TFormMain::moveByKey(const char* command) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveRegionRecord r;
    TWaveViewRecord view;
    active.GetRegion(r);
    active.GetView(view);
    const int64_t D = active.GetDataLength(), step = keyStep();
    const QLatin1String name(command);
    auto store = [&](int64_t start, int64_t end, int64_t anchor) {
        r.SelStart = uint32_t(std::min(start, end));
        r.SelEnd = uint32_t(std::max(start, end));
        r.SelLength = r.SelEnd - r.SelStart;
        r.SelAnchor = uint32_t(anchor);
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetRegion(r); });
        manager_->SetRedrawWave(true);
        Repaint(rpWave);
    };
    auto view_ = [this](bool (WaveObjectView::*op)()) {
        manager_->ChangeView([op](WaveObjectView& v) { return (v.*op)(); });
    };
    if (name == QLatin1String("MItemEditPositionLeft")) {
        if (r.SelStart > 0) {
            const int64_t c = std::max<int64_t>(int64_t(r.SelStart) - step, 0);
            store(c, c, c);
            if (c < int64_t(view.ViewStart)) pan(-1);
        }
    } else if (name == QLatin1String("MItemEditPositionRight")) {
        if (r.SelStart < D) {
            const int64_t c = std::min<int64_t>(int64_t(r.SelStart) + step, D);
            store(c, c, c);
            if (c > int64_t(view.ViewEnd)) pan(1);
        }
    } else if (name == QLatin1String("MItemEditPositionHome")) {
        store(0, 0, 0);
        view_(&WaveObjectView::ViewToBegin);
    } else if (name == QLatin1String("MItemEditPositionEnd")) {
        store(D, D, D);
        view_(&WaveObjectView::ViewToEnd);
    } else if (name == QLatin1String("MItemEditSelectLeft")) {
        if (r.SelStart > 0) {
            const bool endMoves = r.SelAnchor == r.SelStart && r.SelLength != 0;
            const int64_t moved = std::max<int64_t>(int64_t(endMoves ? r.SelEnd : r.SelStart) - step, 0);
            store(endMoves ? r.SelStart : moved, endMoves ? moved : r.SelEnd, r.SelAnchor);
            if (r.SelStart < view.ViewStart) pan(-1);
        }
    } else if (name == QLatin1String("MItemEditSelectRight")) {
        if (r.SelStart < D) {
            const bool endMoves = r.SelAnchor == r.SelStart;
            const int64_t moved = std::min<int64_t>(int64_t(endMoves ? r.SelEnd : r.SelStart) + step, D);
            store(endMoves ? r.SelStart : moved, endMoves ? moved : r.SelEnd, r.SelAnchor);
            if (r.SelEnd > view.ViewEnd) pan(1);
        }
    } else if (name == QLatin1String("MItemEditSelectHome")) {
        if (r.SelStart > 0) {
            store(0, r.SelEnd, 0);
            view_(&WaveObjectView::ViewToBegin);
        }
    } else if (name == QLatin1String("MItemEditSelectEnd")) {
        store(r.SelStart, D, r.SelAnchor);
        view_(&WaveObjectView::ViewToEnd);
    }
    RefreshTimeFields();
    RefreshCommandStates();
}

// ---- clipboard slots, flushes

void TFormMain::MItemEditClipboardClick(int tag) {
    if (!ClipboardArray || tag < 1 || tag > ClipboardArray->GetCount()) return;
    ClipboardArray->SetCurrentIndex(tag);
    actions_.value(QStringLiteral("MItemEditClipboard%1").arg(tag))->setChecked(true);
    const QSignalBlocker block(PageControlClipboardContent);
    PageControlClipboardContent->setCurrentIndex(tag - 1);
    RefreshEditCaptions();
}

void TFormMain::MItemEditFlushClipboardClick() {
    if (!clipHasData()) return;
    SetBusyCursor(true);
    CurrentClipboard->Clear();
    SetBusyCursor(false);
    RefreshEditCaptions();
}

void TFormMain::MItemEditFlushURMDataClick() {
    SetBusyCursor(true);
    const bool done = manager_->PurgeUndoRedo();
    SetBusyCursor(false);
    if (done) RefreshEditCaptions();
}

void TFormMain::MItemEditPasteToNewClick() {
    if (!clipHasData()) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("剪贴板中无数据！"));
        return;
    }
    SetBusyCursor(true);
    const bool made = manager_->NewDefaultFile();
    if (made) {
        TWaveFormatRecord format;
        CurrentClipboard->GetFormat(format);
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetFormat(format); });
        manager_->ChangeView([](WaveObjectView& v) { return v.DisplayAll(); });
        manager_->Paste();
    }
    SetBusyCursor(false);
    if (!made) {
        prompts_.message(QStringLiteral("提示"), QStringLiteral("无法再创建新文件"));
        return;
    }
    RefreshAll();
}

} // namespace velmor

namespace velmor {

// ---- rulers, overview bar and wheel

void TFormMain::PaintBoxHRullerMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || e->button() != Qt::LeftButton) return;
    TWaveViewRecord view;
    active.GetView(view);
    if (int64_t(view.ViewLength) == active.GetDataLength()) return; // all in view: nothing to drag
    horzDragging_ = true;
    dragX_ = int(e->position().x());
    PaintBoxHRuller->setCursor(Qt::ClosedHandCursor);
}

void TFormMain::PaintBoxHRullerMouseMove(QMouseEvent* e) {
    if (!horzDragging_ || manager_->NoActiveWave()) return;
    WaveObjectView active = manager_->ActiveView();
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    if (!format.BlockAlign) return;
    const int x = int(e->position().x()), old = dragX_, width = PaintBoxHRuller->width();
    if (x > 0 && x < width) dragX_ = x;
    int64_t frames = RoundHalfEven(static_cast<long double>(view.ViewLength / format.BlockAlign) * (old - x) /
                                   std::max(PaintBoxWaveShape->width(), 1));
    const int beyond = x < 0 ? -x : x > width ? x - width : 0;
    if (beyond) frames *= std::max<int64_t>(1, RoundHalfEven(beyond / 50.0L));
    shiftView(frames * format.BlockAlign);
}

void TFormMain::PaintBoxHRullerMouseUp(QMouseEvent*) {
    horzDragging_ = false;
    PaintBoxHRuller->unsetCursor();
}

void TFormMain::PaintBoxVRullerMouseDown(QMouseEvent* e) {
    if (manager_->NoActiveWave() || e->button() != Qt::LeftButton) return;
    vertDragging_ = true;
    dragY_ = int(e->position().y());
    PaintBoxVRuller->setCursor(Qt::ClosedHandCursor);
}

void TFormMain::PaintBoxVRullerMouseMove(QMouseEvent* e) {
    if (!vertDragging_) return;
    const int y = int(e->position().y());
    verticalPan(y - dragY_);
    dragY_ = y;
}

void TFormMain::PaintBoxVRullerMouseUp(QMouseEvent*) {
    vertDragging_ = false;
    PaintBoxVRuller->unsetCursor();
}

void TFormMain::PaintBoxPositionMouseDown(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    if (e->button() == Qt::RightButton) {
        zoomDragging_ = true;
        PaintBoxPositionMouseMove(e);
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    TWaveViewRecord view;
    active.GetView(view);
    if (int64_t(view.ViewLength) == active.GetDataLength()) return;
    horzDragging_ = true;
    dragX_ = int(e->position().x());
}

void TFormMain::PaintBoxPositionMouseMove(QMouseEvent* e) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || (!zoomDragging_ && !horzDragging_)) return;
    TWaveViewRecord view;
    TWaveFormatRecord format;
    active.GetView(view);
    active.GetFormat(format);
    const int x = int(e->position().x()), width = std::max(PaintBoxPosition->width(), 1);
    const int64_t length = active.GetDataLength();
    if (zoomDragging_) {
        const int64_t p = RoundHalfEven(static_cast<long double>(length) / width * x);
        if (x > view.PositionLeft + (view.PositionRight - view.PositionLeft) / 2)
            view.ViewEnd = uint32_t(std::clamp<int64_t>(p, 0, length));
        else
            view.ViewStart = uint32_t(std::clamp<int64_t>(p, 0, length));
        view.ViewLength = view.ViewEnd >= view.ViewStart ? view.ViewEnd - view.ViewStart : 0;
        manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
        manager_->SetRedrawWave(true);
        Repaint(rpAll);
        RefreshTimeFields();
        return;
    }
    if (!format.BlockAlign) return;
    const int64_t shift =
        RoundHalfEven(static_cast<long double>(dragX_ - x) / width * length) / format.BlockAlign * format.BlockAlign;
    dragX_ = x;
    shiftView(-shift);
}

void TFormMain::PaintBoxPositionMouseUp(QMouseEvent*) {
    zoomDragging_ = false;
    horzDragging_ = false;
}

void TFormMain::FormMouseWheel(QPoint global, int delta) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave()) return;
    TWaveViewRecord view;
    active.GetView(view);
    const int width = std::max(PaintBoxWaveShape->width(), 1);
    const int x = PaintBoxWaveShape->mapFromGlobal(global).x();
    const int64_t back = int64_t(view.ViewLength / 2) - int64_t(static_cast<long double>(x) / width * view.ViewLength);
    const int64_t start = int64_t(view.ViewStart) - back, end = int64_t(view.ViewEnd) - back;
    view.ViewStart = uint32_t(std::max<int64_t>(start, 0));
    view.ViewEnd = uint32_t(std::max<int64_t>(end, 0));
    view.ViewLength = view.ViewEnd - view.ViewStart;
    manager_->ChangeView([&](WaveObjectView& v) { return v.SetView(view); });
    viewCommand(delta > 0 ? &WaveObjectView::ZoomIn : &WaveObjectView::ZoomOut);
}

void TFormMain::wheelEvent(QWheelEvent* e) {
    FormMouseWheel(e->globalPosition().toPoint(), e->angleDelta().y());
    e->accept();
}

} // namespace velmor

namespace velmor {

// ---- time format and time fields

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

namespace {
// The commands whose keys typing into a time field needs.
const char* const kTypingShortcuts[] = {"MItemEditDelete",       "MItemViewToBegin",      "MItemViewToEnd",
                                        "MItemViewPanLeft",      "MItemViewPanRight",     "MItemViewPanUp",
                                        "MItemViewPanDown",      "MItemEditPositionLeft", "MItemEditPositionRight",
                                        "MItemEditPositionHome", "MItemEditPositionEnd",  "MItemEditSelectLeft",
                                        "MItemEditSelectRight",  "MItemEditSelectHome",   "MItemEditSelectEnd"};
} // namespace

void TFormMain::TimeFieldClick(const QString& field) {
    if (manager_->NoActiveWave() || editingTimeField_) return;
    QLineEdit* edit = timeEdits_.value(field);
    if (!edit) return;
    edit->setText(timeFields_.value(field)->text());
    edit->show();
    edit->setFocus();
    edit->selectAll();
    QList<QAction*> typing;
    for (const char* name : kTypingShortcuts) typing.append(actions_.value(name));
    timeFieldShortcuts_.setActions(typing);
    timeFieldShortcuts_.suspend();
    editedField_ = field;
    editingTimeField_ = true;
    timeEditClosing_ = false;
}

void TFormMain::TimeEditClose(bool cancelled) {
    if (!editingTimeField_ || timeEditClosing_) return;
    timeEditClosing_ = true;
    WaveObjectView active = manager_->ActiveView();
    uint32_t value = 0;
    TWaveFormatRecord format{};
    if (!active.NoActiveWave()) active.GetFormat(format);
    const QString text = timeEdits_.value(editedField_)->text();
    if (!cancelled && !active.NoActiveWave() && Time2Length(text.toStdString(), format, manager_->FViewFormat, value)) {
        TWaveRegionRecord region;
        TWaveViewRecord view;
        active.GetRegion(region);
        active.GetView(view);
        const int64_t v = value;
        if (editedField_ == QLatin1String("STTSelBegin")) region.SelStart = value;
        if (editedField_ == QLatin1String("STTSelEnd")) region.SelEnd = value;
        if (editedField_ == QLatin1String("STTSelLength"))
            region.SelEnd = uint32_t(std::min<int64_t>(int64_t(region.SelStart) + v, UINT32_MAX));
        if (editedField_ == QLatin1String("STTViewBegin")) view.ViewStart = value;
        if (editedField_ == QLatin1String("STTViewEnd")) view.ViewEnd = value;
        if (editedField_ == QLatin1String("STTViewLength"))
            view.ViewEnd = uint32_t(std::min<int64_t>(int64_t(view.ViewStart) + v, UINT32_MAX));
        region.SelLength = region.SelEnd >= region.SelStart ? region.SelEnd - region.SelStart : 0;
        view.ViewLength = view.ViewEnd >= view.ViewStart ? view.ViewEnd - view.ViewStart : 0;
        manager_->ChangeView([&](WaveObjectView& w) { return w.SetRegion(region) && w.SetView(view); });
        manager_->SetRedrawWave(true);
        Repaint(rpAll);
        RefreshTimeFields();
    }
    for (QLineEdit* edit : timeEdits_) edit->hide();
    timeFieldShortcuts_.restore();
    editingTimeField_ = false;
    RefreshCommandStates();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* e) {
    const QString name = watched->objectName();
    if (e->type() == QEvent::MouseButtonPress && name.startsWith(QLatin1String("StatusPanel")) &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        StatusPanelClick(name.mid(11).toInt());
        return true;
    }
    if (e->type() == QEvent::MouseButtonPress && timeFields_.contains(name)) {
        TimeFieldClick(name);
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick &&
        (name == QLatin1String("STTCurrentTime") || name == QLatin1String("STTCurrentTimeName"))) {
        if (!manager_->NoActiveWave()) SetViewFormat(manager_->FViewFormat % 4 + 1);
        return true;
    }
    if (qobject_cast<QLineEdit*>(watched) && editingTimeField_) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                TimeEditClose(key == Qt::Key_Escape);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            TimeEditClose(false);
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

} // namespace velmor

namespace velmor {

// ---- status bar format menus

void TFormMain::StatusPanelClick(int panel) {
    WaveObjectView active = manager_->ActiveView();
    if (active.NoActiveWave() || active.IsPlaying()) return;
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
            const bool current = item->text() == QString::number(format.SamplesPerSec);
            item->setChecked(current);
            matched = matched || current;
        }
        if (!matched) {
            popup->actions().last()->setCheckable(true);
            popup->actions().last()->setChecked(true);
        }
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
    TWaveFormatRecord old;
    active.GetFormat(old);
    static const uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 38000, 44100};
    TWaveFormatRecord format = old;
    const char* caption = "";
    if (which == 'F' && tag >= 1 && tag <= 7) {
        format = MakeWaveFormat(rates[tag - 1], old.Channels, old.BitsPerSample);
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
    viewCommand(&WaveObjectView::DisplayAll);
    RefreshTitle();
    RefreshStatusBar();
    RefreshCommandStates();
}

} // namespace velmor
