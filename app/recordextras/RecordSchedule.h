#pragma once
// The recording schedule: time sections, each with an optional start and an optional stop moment, kept in list
// order; its file (VRS, an INI file with one section "ScheduleRecord") and the runner that turns each one-second
// tick into Ready, Start, Pause and the end of the schedule. No widgets; time comes from the caller.
//
// Rules: a section needs two moments at least two seconds apart, or one moment; start and stop given the wrong
// way round are swapped. A file is held to the same rules: a section that is no span is left out, a reversed one
// swapped. Moments are written "yyyy-MM-dd HH:mm:ss" and read in that form or in the locale's short date with long
// time form (files written by older versions); a moment that does not read loads as not set.
// Saving replaces the whole file section, so no sections of an older, longer schedule come back.

#include <QDateTime>
#include <QString>

#include <vector>

namespace velmor {

struct ScheduleSection {
    QDateTime Start; // invalid: not set
    QDateTime Stop;
    QString StartText; // as shown: the moment's text, or "..." when not set
    QString StopText;
};

QString scheduleMomentText(const QDateTime& moment);
QDateTime readScheduleMoment(const QString& text); // invalid when it does not read

class RecordSchedule {
public:
    // False (nothing added) for a section that is no span: both moments unset, equal or under 2 s apart.
    bool Add(const QDateTime& start, const QDateTime& stop);
    // Adds and moves the new section to position at.
    bool Insert(int at, const QDateTime& start, const QDateTime& stop);
    void Delete(int index);
    void Clear() { sections_.clear(); }
    int Count() const { return int(sections_.size()); }
    const ScheduleSection& Section(int index) const { return sections_[size_t(index)]; }
    QString LineText(int index) const;

    // False, with error set, when the file could not be written.
    bool Save(const QString& fileName, QString* error = nullptr) const;
    // Replaces the sections with the file's; reading stops at the first section with both keys empty.
    void Load(const QString& fileName);

private:
    std::vector<ScheduleSection> sections_;
};

// What the schedule drives: the recording dialog, or a fake in tests.
class ScheduleTarget {
public:
    virtual ~ScheduleTarget() = default;
    virtual bool Idle() const = 0;          // neither ready nor recording
    virtual bool ReadyOrPaused() const = 0; // waiting for Start
    virtual bool Recording() const = 0;     // recording, not paused
    virtual void Ready() = 0;
    virtual void Start() = 0;
    virtual void Pause() = 0;
};

// One run of a schedule. Tick once a second; it answers false once the schedule has ended (the last section's
// stop passed, or a Ready that failed): the caller then cancels it, which stops the recording.
class ScheduleRunner {
public:
    explicit ScheduleRunner(const RecordSchedule& schedule) : schedule_(schedule) {}
    bool Tick(const QDateTime& now, ScheduleTarget& target);
    int Index() const { return index_; }

private:
    const RecordSchedule& schedule_;
    int index_ = 0;
};

} // namespace velmor
