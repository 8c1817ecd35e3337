/*
 * Tests the voice-threshold conversions and RecordSchedule with its ScheduleRunner, without any
 * dialog. FakeTarget stands in for the recording dialog: it logs each Ready, Start and Pause with
 * the clock time and sums the recorded seconds. run steps a runner one second at a time across a
 * window. Locale defaults are changed around conversions and file round trips, then reset to C.
 */
#include "RecordSchedule.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "VoiceThreshold.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// Every test moment falls on the same fixed day, so only the time varies.
QDateTime at(const char* hms) { return QDateTime(QDate(2026, 12, 14), QTime::fromString(hms, "HH:mm:ss")); }

// The recording dialog as the schedule sees it, with a clock of recorded seconds.
struct FakeTarget : ScheduleTarget {
    enum { Idle_, Ready_, Recording_, Paused_ } state = Idle_;
    bool readyFails = false;
    std::vector<std::string> log;
    QDateTime now;
    QDateTime startedAt;
    qint64 recordedSeconds = 0;

    bool Idle() const override { return state == Idle_; }
    bool ReadyOrPaused() const override { return state == Ready_ || state == Paused_; }
    bool Recording() const override { return state == Recording_; }
    void Ready() override {
        log.push_back("Ready " + now.toString("HH:mm:ss").toStdString());
        // With readyFails set the state stays Idle, which the runner takes as a failed Ready.
        if (!readyFails) state = Ready_;
    }
    void Start() override {
        log.push_back("Start " + now.toString("HH:mm:ss").toStdString());
        state = Recording_;
        startedAt = now;
    }
    void Pause() override {
        log.push_back("Pause " + now.toString("HH:mm:ss").toStdString());
        state = Paused_;
        // Adds the seconds since the last Start, so recordedSeconds is the total of all recorded
        // spans.
        recordedSeconds += startedAt.secsTo(now);
    }
};

// Ticks once a second from..to (inclusive).
bool run(ScheduleRunner& runner, FakeTarget& target, const QDateTime& from, const QDateTime& to) {
    for (QDateTime t = from; t <= to; t = t.addSecs(1)) {
        target.now = t;
        // Returns false as soon as the runner ends. True means the runner was still going at to.
        if (!runner.Tick(t, target)) return false;
    }
    return true;
}

} // namespace

TEST(VoiceThreshold, PercentAndDecibelTexts) {
    // 50 percent gives -6.02 dB at either bit depth.
    EXPECT_NEAR(*thresholdDB("50", true, true), -6.02, 0.005);
    EXPECT_NEAR(*thresholdDB("50", true, false), -6.02, 0.005);
    EXPECT_EQ(percentTextToDBText("50", true), "-6.02");
    EXPECT_EQ(percentTextToDBText("50.0", false), "-6.02");
    EXPECT_EQ(dbTextToPercentText("-65.000"), " 0.06");
    EXPECT_EQ(dbTextToPercentText("-6.02"), "50.00");
    EXPECT_EQ(dbTextToPercentText("abc"), "50.0");
    EXPECT_EQ(percentTextToDBText("", true), "-48.000");
    EXPECT_EQ(*thresholdDB("-71.254", false, true), -71.254);
    EXPECT_FALSE(thresholdDB("x", false, true));
    // "." is the decimal point in every locale; a comma is taken too.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(dbTextToPercentText("-65.000"), " 0.06");
    EXPECT_EQ(percentTextToDBText("50,0", true), "-6.02");
    QLocale::setDefault(QLocale::c());
}

TEST(RecordSchedule, SectionsAreCheckedSwappedAndInserted) {
    RecordSchedule s;
    // No moment, one second apart and equal moments are all refused. A reversed pair is accepted
    // and swapped.
    EXPECT_FALSE(s.Add({}, {}));
    EXPECT_FALSE(s.Add(at("12:00:00"), at("12:00:01")));
    EXPECT_FALSE(s.Add(at("12:00:00"), at("12:00:00")));
    EXPECT_TRUE(s.Add(at("13:00:00"), at("12:00:00")));
    EXPECT_EQ(s.LineText(0), "2026-12-14 12:00:00 - 2026-12-14 13:00:00");
    EXPECT_TRUE(s.Add({}, at("14:00:00")));
    EXPECT_EQ(s.LineText(1), "... - 2026-12-14 14:00:00");
    EXPECT_TRUE(s.Insert(0, at("09:00:00"), {}));
    EXPECT_EQ(s.LineText(0), "2026-12-14 09:00:00 - ...");
    EXPECT_EQ(s.Count(), 3);
    s.Delete(1);
    EXPECT_EQ(s.LineText(1), "... - 2026-12-14 14:00:00");
}

TEST(RecordSchedule, TwoSectionsInOneFileOnTheTestClock) {
    RecordSchedule s;
    s.Add(at("10:00:00"), at("10:30:00"));
    s.Add(at("11:00:00"), at("11:15:00"));
    ScheduleRunner runner(s);
    FakeTarget target;
    // Ticks fall half a second past each whole second and are logged truncated. Ready comes one
    // tick before 10:00:00, and the recorded total is 30 plus 15 minutes, 2700 seconds.
    EXPECT_FALSE(run(runner, target, at("09:59:50").addMSecs(500), at("11:20:00")));
    EXPECT_EQ(target.log, (std::vector<std::string>{"Ready 09:59:59", "Start 10:00:00", "Pause 10:30:00",
                                                    "Start 11:00:00", "Pause 11:15:00"}));
    EXPECT_EQ(target.recordedSeconds, 45 * 60);
}

TEST(RecordSchedule, StopOnlyStartsAtOnceAndAFailedReadyEnds) {
    RecordSchedule s;
    s.Add({}, at("10:00:05"));
    ScheduleRunner runner(s);
    FakeTarget target;
    // A stop-only section readies on the first tick, starts on the next and pauses at its stop.
    EXPECT_FALSE(run(runner, target, at("10:00:00"), at("10:00:10")));
    EXPECT_EQ(target.log, (std::vector<std::string>{"Ready 10:00:00", "Start 10:00:01", "Pause 10:00:05"}));

    ScheduleRunner again(s);
    FakeTarget failing;
    failing.readyFails = true;
    EXPECT_FALSE(run(again, failing, at("10:00:00"), at("10:00:10")));
    EXPECT_EQ(failing.log, std::vector<std::string>{"Ready 10:00:00"}) << "one Ready, then the schedule ends";

    RecordSchedule empty;
    ScheduleRunner none(empty);
    // An empty schedule ends on its first tick.
    EXPECT_FALSE(none.Tick(at("10:00:00"), target));
}

TEST(RecordSchedule, FileRoundTripAcrossLocalesAndOlderFiles) {
    test::TestFolder folder("vrs");
    QString file = QString::fromStdString(folder.str("a.vrs"));
    RecordSchedule s;
    s.Add(at("10:00:00"), at("10:30:00"));
    s.Add({}, at("11:15:00"));
    s.Add(at("12:00:00"), at("13:00:00"));
    {
        // The file is saved under a German default and loaded under a Chinese one, and the moments
        // must come back unchanged.
        QLocale::setDefault(QLocale(QLocale::German));
        ASSERT_TRUE(s.Save(file));
        QLocale::setDefault(QLocale::c());
    }
    RecordSchedule read;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    read.Load(file);
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(read.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Section(i).Start, s.Section(i).Start);
        EXPECT_EQ(read.Section(i).Stop, s.Section(i).Stop);
        EXPECT_EQ(read.LineText(i), s.LineText(i));
    }
    // Saving fewer sections leaves none of the old ones behind.
    s.Delete(2);
    s.Delete(1);
    ASSERT_TRUE(s.Save(file));
    read.Load(file);
    EXPECT_EQ(read.Count(), 1);

    // An older file: empty start, a locale text, an unreadable stop, and the end at two empty keys.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QLocale locale;
    // A start written in the locale's short date and long time format, which Load still reads
    // while that locale is the default.
    QString localeText = locale.toString(at("08:00:00"), locale.dateFormat(QLocale::ShortFormat) + " " +
                                                             locale.timeFormat(QLocale::LongFormat));
    test::writeFile(folder / "old.vrs",
                    "[ScheduleRecord]\nItem0-B=\nItem0-E=2026-12-14 09:00:00\nItem1-B=" + localeText.toStdString() +
                        "\nItem1-E=garbage\nItem2-B=\nItem2-E=\n" + "Item3-B=2026-12-14 10:00:00\n");
    read.Load(QString::fromStdString(folder.str("old.vrs")));
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.LineText(0), "... - 2026-12-14 09:00:00");
    EXPECT_EQ(read.Section(1).Start, at("08:00:00"));
    EXPECT_EQ(read.LineText(1), localeText + " - ...");
}

TEST(RecordSchedule, AFileIsHeldToTheRulesOfAddingASection) {
    // No moment, moments under two seconds apart, a reversed pair: as the dialog would take them, and what follows
    // a refused section still loads.
    test::TestFolder folder("vrs");
    // Item0 has no readable moment, Item1 is reversed, Item2 is one second long and Item3 is
    // unreadable. Only Item1, swapped, and the stop-only Item4 remain.
    test::writeFile(folder / "rules.vrs", "[ScheduleRecord]\n"
                                          "Item0-B=0\n"
                                          "Item1-B=2026-12-14 13:00:00\nItem1-E=2026-12-14 12:00:00\n"
                                          "Item2-B=2026-12-14 12:00:00\nItem2-E=2026-12-14 12:00:01\n"
                                          "Item3-B=garbage\nItem3-E=garbage\n"
                                          "Item4-E=2026-12-14 14:00:00\n");
    RecordSchedule s;
    s.Load(QString::fromStdString(folder.str("rules.vrs")));
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Section(0).Start, at("12:00:00"));
    EXPECT_EQ(s.Section(0).Stop, at("13:00:00"));
    EXPECT_EQ(s.LineText(0), "2026-12-14 12:00:00 - 2026-12-14 13:00:00");
    EXPECT_EQ(s.LineText(1), "... - 2026-12-14 14:00:00");

    // The runner pauses the reversed section at its real stop.
    ScheduleRunner runner(s);
    FakeTarget target;
    // The result is true because the runner is still going at 13:00:00, with the stop-only section
    // yet to run.
    EXPECT_TRUE(run(runner, target, at("11:59:55"), at("13:00:00")));
    EXPECT_EQ(target.log, (std::vector<std::string>{"Ready 11:59:59", "Start 12:00:00", "Pause 13:00:00"}));
}
