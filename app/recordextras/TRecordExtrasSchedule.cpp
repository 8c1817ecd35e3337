/*
 * Builds the dialog's schedule band and runs timed recording from it. The start and stop rows
 * become QDateTime values through pickedStart and pickedStop. The section buttons pass those
 * values to schedule_, and every edit rebuilds the list from it. Starting builds a ScheduleRunner
 * over schedule_ and starts the dialog's one-second TimerScheduleRecord. Each tick hands the
 * runner the clock and a DialogTarget, which presses the dialog's hot keys. The timer's active
 * state is the only running flag, so every stop goes through ButtonSRStopClick, which also ends a
 * recording the schedule began.
 */
#include "TRecordExtras.h"

#include "EngineCaptions.h"
#include "Prompts.h"
#include "TDlgRecord.h"
#include "TJvScrollMax.h"
#include "TRadioGroup.h"
#include "TRecordHotKeys.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmor {

namespace {

// The adapter through which a running schedule works the dialog, as its tool buttons would.
class DialogTarget : public ScheduleTarget {
public:
    // Holds only a reference to the dialog, so one is built on the stack for each tick and never
    // kept.
    explicit DialogTarget(TDlgRecord& d) : d_(d) {}
    bool Idle() const override { return d_.state() == TDlgRecord::State::Idle; }
    // Ready and Paused both count as primed, so the runner can call Start from either state.
    bool ReadyOrPaused() const override {
        return d_.state() == TDlgRecord::State::Ready || d_.state() == TDlgRecord::State::Paused;
    }
    bool Recording() const override { return d_.state() == TDlgRecord::State::Recording; }
    void Ready() override { d_.HotKey(TRecordHotKeys::kReady); }
    void Start() override { d_.HotKey(TRecordHotKeys::kStart); }
    void Pause() override { d_.HotKey(TRecordHotKeys::kPause); }

private:
    TDlgRecord& d_;
};

// One filter shared by the open and save dialogs.
const QString kVrsFilter = "*.vrs(Velmor定时录音设置) (*.vrs)";

} // namespace

void TRecordExtras::buildScheduleBand() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* setting = new QGroupBox("定时设定", page);
    auto* grid = new QGridLayout(setting);
    // Builds one grid row: a check box, then date and time edits that stay disabled until the box
    // is checked. Every click or edit re-runs DateTimePickerSRCheck, so the period label follows
    // both rows. It is called once with row 0 for start and once with row 1 for stop.
    auto picker = [&](QCheckBox*& box, const char* boxName, const char* caption, QDateEdit*& date, const char* dateName,
                      QTimeEdit*& time, const char* timeName, int row) {
        box = new QCheckBox(caption, setting);
        box->setObjectName(boxName);
        date = new QDateEdit(setting);
        date->setObjectName(dateName);
        date->setDisplayFormat("yyyy-MM-dd");
        date->setCalendarPopup(true);
        time = new QTimeEdit(setting);
        time->setObjectName(timeName);
        time->setDisplayFormat("HH:mm:ss");
        date->setEnabled(false);
        time->setEnabled(false);
        grid->addWidget(box, row, 0);
        grid->addWidget(date, row, 1);
        grid->addWidget(time, row, 2);
        connect(box, &QCheckBox::clicked, this, [this, box, date, time] {
            date->setEnabled(box->isChecked());
            time->setEnabled(box->isChecked());
            DateTimePickerSRCheck();
        });
        connect(date, &QDateEdit::dateChanged, this, [this] { DateTimePickerSRCheck(); });
        connect(time, &QTimeEdit::timeChanged, this, [this] { DateTimePickerSRCheck(); });
    };
    picker(CheckBoxSRStart, "CheckBoxSRStart", "自动开始录音在", DateTimePickerSRStartDate, "DateTimePickerSRStartDate",
           DateTimePickerSRStartTime, "DateTimePickerSRStartTime", 0);
    picker(CheckBoxSRStop, "CheckBoxSRStop", "自动停止录音在", DateTimePickerSRStopDate, "DateTimePickerSRStopDate",
           DateTimePickerSRStopTime, "DateTimePickerSRStopTime", 1);
    grid->addWidget(new QLabel("您设定的时间跨度为：", setting), 2, 0);
    StaticTextSRPeriod = new QLabel("0天0小时0秒", setting);
    StaticTextSRPeriod->setObjectName("StaticTextSRPeriod");
    grid->addWidget(StaticTextSRPeriod, 2, 1, 1, 2);
    auto button = [this](QWidget* parent, QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(text, parent);
        b->setObjectName(name);
        return b;
    };
    auto* sectionButtons = new QHBoxLayout;
    sectionButtons->addWidget(button(setting, ButtonSRAddSection, "ButtonSRAddSection", "添加时段"));
    sectionButtons->addWidget(button(setting, ButtonSRInsertSection, "ButtonSRInsertSection", "插入时段"));
    grid->addLayout(sectionButtons, 3, 0, 1, 3);
    auto* runButtons = new QHBoxLayout;
    runButtons->addWidget(button(setting, ButtonSRStart, "ButtonSRStart", "开始定时录音"));
    runButtons->addWidget(button(setting, ButtonSRStop, "ButtonSRStop", "取消定时录音"));
    // Start and Stop swap their enabled states on every start and stop, so only one of them can be
    // clicked at a time.
    ButtonSRStop->setEnabled(false);
    grid->addLayout(runButtons, 4, 0, 1, 3);
    auto* hint = new QLabel("请务必阅读帮助说明以了解本功能的设定方法。", setting);
    hint->setWordWrap(true);
    grid->addWidget(hint, 5, 0, 1, 3);
    layout->addWidget(setting, 3);

    auto* sections = new QGroupBox("已定义的录音时段：", page);
    auto* list = new QVBoxLayout(sections);
    ListBoxSRSections = new QListWidget(sections);
    ListBoxSRSections->setObjectName("ListBoxSRSections");
    list->addWidget(ListBoxSRSections);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(button(sections, ButtonSRDeleteSection, "ButtonSRDeleteSection", "删除"));
    listButtons->addWidget(button(sections, ButtonSRClearSections, "ButtonSRClearSections", "全删"));
    listButtons->addWidget(button(sections, ButtonSROpen, "ButtonSROpen", "读取"));
    listButtons->addWidget(button(sections, ButtonSRSave, "ButtonSRSave", "保存"));
    list->addLayout(listButtons);
    layout->addWidget(sections, 2);

    connect(ButtonSRAddSection, &QPushButton::clicked, this, [this] { ButtonSRAddSectionClick(); });
    connect(ButtonSRInsertSection, &QPushButton::clicked, this, [this] { ButtonSRInsertSectionClick(); });
    connect(ButtonSRDeleteSection, &QPushButton::clicked, this, [this] { ButtonSRDeleteSectionClick(); });
    connect(ButtonSRClearSections, &QPushButton::clicked, this, [this] { ButtonSRClearSectionsClick(); });
    connect(ButtonSROpen, &QPushButton::clicked, this, [this] { ButtonSROpenClick(); });
    connect(ButtonSRSave, &QPushButton::clicked, this, [this] { ButtonSRSaveClick(); });
    connect(ButtonSRStart, &QPushButton::clicked, this, [this] { ButtonSRStartClick(); });
    connect(ButtonSRStop, &QPushButton::clicked, this, [this] { ButtonSRStopClick(); });
    dialog_->TimerScheduleRecord->setInterval(1000);
    connect(dialog_->TimerScheduleRecord, &QTimer::timeout, this, [this] { TimerScheduleRecordTimer(); });

    dialog_->BandSchedule->content()->layout()->addWidget(page);
    dialog_->BandSchedule->setExpandedHeight(page->sizeHint().height() + 40);
}

// An unchecked box yields an invalid QDateTime, which the schedule takes as an open end. The logic
// tests show such a stop-only section starting at once.
QDateTime TRecordExtras::pickedStart() const {
    return CheckBoxSRStart->isChecked()
               ? QDateTime(DateTimePickerSRStartDate->date(), DateTimePickerSRStartTime->time())
               : QDateTime();
}

QDateTime TRecordExtras::pickedStop() const {
    return CheckBoxSRStop->isChecked() ? QDateTime(DateTimePickerSRStopDate->date(), DateTimePickerSRStopTime->time())
                                       : QDateTime();
}

// The checks run in a fixed order: a past stop date beats a past start date, and both beat a
// missing moment. The span is shown only when both moments are set. Only dates are compared with
// today, so an earlier time today still passes.
void TRecordExtras::DateTimePickerSRCheck() {
    QDate today = clock_().date();
    QDateTime start = pickedStart(), stop = pickedStop();
    if (stop.isValid() && stop.date() < today) {
        StaticTextSRPeriod->setText("您设定的停止录音日期已经过了。");
    } else if (start.isValid() && start.date() < today) {
        StaticTextSRPeriod->setText("您设定的开始录音日期已经过了。");
    } else if (!start.isValid() || !stop.isValid()) {
        StaticTextSRPeriod->setText("------");
    } else {
        // Example: a start at 12:00:00 and a stop at 13:30:05 the next day give 91805 seconds,
        // shown as 1 day and 01:30:05. The remainder below 86400 always fits an int.
        qint64 span = start.secsTo(stop);
        if (span < 0) {
            StaticTextSRPeriod->setText("您设定的时间跨度为负值！");
        } else {
            StaticTextSRPeriod->setText(
                QString("%1天%2").arg(span / 86400).arg(QTime(0, 0).addSecs(int(span % 86400)).toString("HH:mm:ss")));
        }
    }
}

// Rebuilding from schedule_ keeps row i equal to section i, which Insert, Delete and the running
// highlight rely on.
void TRecordExtras::refreshSectionList() {
    ListBoxSRSections->clear();
    for (int i = 0; i < schedule_.Count(); ++i) ListBoxSRSections->addItem(schedule_.LineText(i));
}

void TRecordExtras::ButtonSRAddSectionClick() {
    // The logic tests show Add refusing a section with no moment or with moments under two seconds
    // apart, and swapping a reversed pair. On refusal the list stays as it was.
    if (!schedule_.Add(pickedStart(), pickedStop())) {
        prompts_.message(kErrorCaption, "无效的时间段定义，请检查设定！", PromptIcon::Error);
        return;
    }
    refreshSectionList();
}

void TRecordExtras::ButtonSRInsertSectionClick() {
    int at = ListBoxSRSections->currentRow();
    // Inserting needs a selected row, and the new section takes that row's index.
    if (at < 0 || !ListBoxSRSections->currentItem()->isSelected()) return;
    if (!schedule_.Insert(at, pickedStart(), pickedStop())) {
        prompts_.message(kErrorCaption, "无效的时间段定义，请检查设定！", PromptIcon::Error);
        return;
    }
    refreshSectionList();
}

void TRecordExtras::ButtonSRDeleteSectionClick() {
    schedule_.Delete(ListBoxSRSections->currentRow());
    refreshSectionList();
}

void TRecordExtras::ButtonSRClearSectionsClick() {
    schedule_.Clear();
    refreshSectionList();
}

// A non-empty fileName skips the open dialog, which is how the dialog test loads a file directly.
// From the dialog, only the first chosen file is used. Loading replaces the listed sections and
// never starts the schedule.
void TRecordExtras::ButtonSROpenClick(const QString& fileName) {
    QString file = fileName;
    if (file.isEmpty()) {
        FileDialogRequest request{"读取定时录音设置", {}, {}, {kVrsFilter}, 0, false};
        QStringList chosen = prompts_.openFiles(request);
        if (chosen.isEmpty()) return;
        file = chosen.first();
    }
    schedule_.Load(file);
    refreshSectionList();
}

void TRecordExtras::ButtonSRSaveClick() {
    FileDialogRequest request{"保存定时录音设置", {}, {}, {kVrsFilter}, 0, false};
    QString file = prompts_.saveFile(request);
    if (file.isEmpty()) return;
    // A name without a suffix gets .vrs, so plan becomes plan.vrs while plan.txt is kept as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += ".vrs";
    schedule_.Save(file);
}

bool TRecordExtras::scheduleRunning() const { return dialog_ && dialog_->TimerScheduleRecord->isActive(); }

void TRecordExtras::cancelSchedule() { ButtonSRStopClick(); }

// An empty schedule is refused. With method 1 and no schedule running yet, the file name must be
// non-empty and its folder must exist. After that the buttons swap, a new runner is built from the
// current sections, row 0 is highlighted, and the first tick comes one interval later.
void TRecordExtras::ButtonSRStartClick() {
    if (schedule_.Count() == 0) {
        prompts_.message(kErrorCaption, "没有定义录音时段，请先添加时段！", PromptIcon::Error);
        return;
    }
    if (!scheduleRunning() && dialog_->RadioGroupRecordMethod->itemIndex() == 1) {
        QString name = dialog_->EditFileName->text().trimmed();
        if (name.isEmpty() || !QFileInfo(QFileInfo(name).absolutePath()).isDir()) {
            prompts_.message(kErrorCaption, "录音文件名无效，请修正！", PromptIcon::Error);
            return;
        }
    }
    ButtonSRStart->setEnabled(false);
    ButtonSRStop->setEnabled(true);
    runner_ = std::make_unique<ScheduleRunner>(schedule_);
    ListBoxSRSections->setCurrentRow(0);
    dialog_->TimerScheduleRecord->start();
}

void TRecordExtras::ButtonSRStopClick() {
    // This has to be read before the timer stops, because scheduleRunning reads the timer's state.
    bool wasRunning = scheduleRunning();
    dialog_->TimerScheduleRecord->stop();
    // With the runner gone, any tick still queued returns at once.
    runner_.reset();
    // The dialog's Stop asks us to cancel while the timer ran; now it stops the recording itself.
    if (wasRunning) dialog_->HotKey(TRecordHotKeys::kStop);
    ButtonSRStop->setEnabled(false);
    ButtonSRStart->setEnabled(true);
}

void TRecordExtras::TimerScheduleRecordTimer() {
    if (!runner_) return;
    DialogTarget target(*dialog_);
    // Tick returns false once the schedule has ended or a Ready has failed. The timer is still
    // active then, so the stop path also sends the Stop hot key.
    bool goesOn = runner_->Tick(clock_(), target);
    if (!goesOn) {
        ButtonSRStopClick();
        return;
    }
    // Highlights the section the runner is now on.
    ListBoxSRSections->setCurrentRow(runner_->Index());
}

} // namespace velmor
