#include "RecordSchedule.h"

#include "IniFile.h"

#include <QLocale>

#include <algorithm>

namespace velmor {

namespace {

constexpr const char* kSection = "ScheduleRecord";
constexpr const char* kMomentFormat = "yyyy-MM-dd HH:mm:ss";
const QString kNotSet = QStringLiteral("...");

std::string key(int n, char end) { return "Item" + std::to_string(n) + "-" + end; }

} // namespace

QString scheduleMomentText(const QDateTime& moment) { return moment.toString(kMomentFormat); }

QDateTime readScheduleMoment(const QString& text) {
    QString t = text.trimmed();
    QDateTime moment = QDateTime::fromString(t, kMomentFormat);
    if (moment.isValid()) return moment;
    QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat) + " " + locale.timeFormat(QLocale::LongFormat);
    moment = locale.toDateTime(t, format);
    if (!moment.isValid()) moment = locale.toDateTime(t, locale.dateTimeFormat(QLocale::ShortFormat));
    // Short formats with two-digit years read as the 1900s; a schedule is never that old.
    if (moment.isValid() && moment.date().year() < 1970) moment = moment.addYears(100);
    return moment;
}

namespace {

// The rules every section keeps, whether added or read from a file: false for one that is no span; a reversed pair
// is put the right way round, with its texts.
bool makeSpan(ScheduleSection& s) {
    if (!s.Start.isValid() && !s.Stop.isValid()) return false;
    if (s.Start.isValid() && s.Stop.isValid() && std::abs(s.Start.msecsTo(s.Stop)) < 2000) return false;
    if (s.Start.isValid() && s.Stop.isValid() && s.Start > s.Stop) {
        std::swap(s.Start, s.Stop);
        std::swap(s.StartText, s.StopText);
    }
    return true;
}

} // namespace

bool RecordSchedule::Add(const QDateTime& start, const QDateTime& stop) {
    ScheduleSection s{start, stop, start.isValid() ? scheduleMomentText(start) : kNotSet,
                      stop.isValid() ? scheduleMomentText(stop) : kNotSet};
    if (!makeSpan(s)) return false;
    sections_.push_back(s);
    return true;
}

bool RecordSchedule::Insert(int at, const QDateTime& start, const QDateTime& stop) {
    if (at < 0 || at > Count() || !Add(start, stop)) return false;
    std::rotate(sections_.begin() + at, sections_.end() - 1, sections_.end());
    return true;
}

void RecordSchedule::Delete(int index) {
    if (index >= 0 && index < Count()) sections_.erase(sections_.begin() + index);
}

QString RecordSchedule::LineText(int index) const {
    const ScheduleSection& s = Section(index);
    return s.StartText + " - " + s.StopText;
}

bool RecordSchedule::Save(const QString& fileName, QString* error) const {
    IniFile ini(fileName.toStdString());
    ini.eraseSection(kSection);
    for (int n = 0; n < Count(); ++n) {
        const ScheduleSection& s = Section(n);
        ini.writeString(kSection, key(n, 'B'), s.Start.isValid() ? scheduleMomentText(s.Start).toStdString() : "");
        ini.writeString(kSection, key(n, 'E'), s.Stop.isValid() ? scheduleMomentText(s.Stop).toStdString() : "");
    }
    std::string why;
    if (ini.updateFile(&why)) return true;
    if (error) *error = QString::fromStdString(why);
    return false;
}

void RecordSchedule::Load(const QString& fileName) {
    sections_.clear();
    IniFile ini(fileName.toStdString());
    for (int n = 0;; ++n) {
        QString start = QString::fromStdString(ini.readString(kSection, key(n, 'B'), ""));
        QString stop = QString::fromStdString(ini.readString(kSection, key(n, 'E'), ""));
        if (start.isEmpty() && stop.isEmpty()) return;
        ScheduleSection s;
        s.Start = readScheduleMoment(start);
        s.Stop = readScheduleMoment(stop);
        // A moment that reads keeps the text found in the file.
        s.StartText = s.Start.isValid() ? start : kNotSet;
        s.StopText = s.Stop.isValid() ? stop : kNotSet;
        // A file may hold what the dialog never adds: such a section is left out, the ones after it still load.
        if (makeSpan(s)) sections_.push_back(s);
    }
}

bool ScheduleRunner::Tick(const QDateTime& now, ScheduleTarget& target) {
    if (index_ >= schedule_.Count()) return false;
    const ScheduleSection& s = schedule_.Section(index_);
    bool startDue = !s.Start.isValid() || now >= s.Start;
    if (target.Idle() && (!s.Start.isValid() || now > s.Start.addMSecs(-1500))) {
        target.Ready();
        if (target.Idle()) return false; // Ready failed: its message was shown once; the schedule ends
    } else if (startDue && target.ReadyOrPaused()) {
        target.Start();
    }
    if (s.Stop.isValid() && now >= s.Stop && target.Recording()) {
        target.Pause();
        if (++index_ >= schedule_.Count()) return false;
    }
    return true;
}

} // namespace velmor
