// The two mixer controls over the fake card, offscreen and by object name: which bands and items they build, that a
// user's move writes exactly once and a change from elsewhere moves the control without writing back, the two kinds
// of recording choice, Close putting the choice back, the scaling loop over real ranges, and the mixer program.
#include "FakeMixer.h"
#include "MixerScale.h"
#include "TJvScrollMax.h"
#include "TMixerControlPlayVolume.h"
#include "TMixerControlRecord.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmor;
using namespace mixertest;

namespace {

// Lets the posted notices arrive.
void settle() {
    // Several passes, so notices posted while earlier ones are handled are delivered too.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A user's drag of the thumb to a position.
void drag(QSlider* bar, int position) {
    // The position is set while the slider is held down, so the change arrives as a drag rather
    // than as a value set from the card.
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
}

void clickItem(QListWidget* list, int row) {
    // Scrolls first so the row's rectangle lies inside the viewport; the rectangle is in viewport
    // coordinates, which is where the click is sent.
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

std::vector<bool> checks(QListWidget* list) {
    std::vector<bool> out;
    // One flag per row, true when the row is checked.
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->checkState() == Qt::Checked);
    return out;
}

// Converts a raw card value in min..max to the 0..65535 scale with the same ScaleToMixer, so
// expected values follow its rounding.
int shown(int64_t raw, int64_t min, int64_t max) { return int(platform::mixer::ScaleToMixer(raw, min, max)); }

// Members are built in the order layout, install, control and destroyed in reverse, so the control
// goes while the fake install still exists.
struct PlayFixture : ::testing::Test {
    CardLayout layout = HdaCard();
    FakeMixerInstall install{layout.card};
    TMixerControlPlayVolume control;

    void SetUp() override {
        control.resize(300, 320);
        control.show();
        control.Open();
        settle();
    }
    // Bars and bands are named by the card's line index, not by their place in the box.
    QSlider* bar(int k) { return control.findChild<QSlider*>(QString("VolumeTrackBarArray%1").arg(k)); }
    TJvScrollMax* box() { return control.findChild<TJvScrollMax*>("VolumeJvScrollMax"); }
};

TEST_F(PlayFixture, BuildsABandForTheSpeakersAndEachSourceWithAVolume) {
    ASSERT_EQ(box()->bandCount(), 3);
    // Pairs of line index and caption in box order. Index 2 is skipped, so the third band carries
    // index 3.
    const std::pair<int, const char*> bands[] = {{0, "Master"}, {1, "PCM"}, {3, "CD"}};
    for (int order = 0; order < 3; ++order) {
        const auto [k, caption] = bands[order];
        auto* band = control.findChild<TJvScrollMaxBand*>(QString("VolumeJvScrollMaxBandArray%1").arg(k));
        ASSERT_NE(band, nullptr) << k;
        EXPECT_EQ(box()->band(order), band);
        EXPECT_EQ(band->caption(), caption);
        EXPECT_EQ(band->height(), 63);
        ASSERT_NE(bar(k), nullptr);
        // Every bar spans 0..65535 with a page step of 512, whatever the card's own range.
        EXPECT_EQ(bar(k)->maximum(), 65535);
        EXPECT_EQ(bar(k)->pageStep(), 512);
    }
    EXPECT_EQ(control.findChild<QWidget*>("VolumeJvScrollMaxBandArray2"), nullptr) << "the beep has no volume";
    EXPECT_EQ(bar(0)->value(), shown(60, 0, 87));
    EXPECT_EQ(bar(1)->value(), shown(200, 0, 255));
    // The CD bar keeps its control id in the tag property.
    EXPECT_EQ(bar(3)->property("tag").toUInt(), layout.cd);
    EXPECT_EQ(layout.card->writes, 0) << "opening writes nothing, not even after its own notices";
}

TEST_F(PlayFixture, ADraggedBarWritesOnceAndAnOutsideChangeMovesItWithoutWriting) {
    drag(bar(1), 40000);
    settle();
    ASSERT_EQ(layout.card->writes, 1);
    // The write carries the bar's position on the 0..65535 scale, not a raw card value.
    EXPECT_EQ(layout.card->writeLog[0], (std::pair<uint32_t, std::vector<uint32_t>>{layout.pcm, {40000}}));
    EXPECT_EQ(layout.card->raw(layout.pcm), 156); // 40000 of 65535 on 0..255
    // After the write, the bar shows the card's raw 156 scaled back, not the 40000 that was
    // dragged.
    EXPECT_EQ(bar(1)->value(), shown(156, 0, 255)) << "the bar shows what the card kept";

    layout.card->outsideRawChange(layout.cd, 7);
    layout.card->outsideRawChange(layout.master, 87);
    settle();
    EXPECT_EQ(bar(3)->value(), shown(7, 0, 31));
    // Master at the top of its range, 87 of 0..87, shows as the full 65535.
    EXPECT_EQ(bar(0)->value(), 65535);
    EXPECT_EQ(layout.card->writes, 1);
}

TEST_F(PlayFixture, CollapseAndExpandActOnEveryBand) {
    QTest::mouseClick(control.findChild<QPushButton*>("ButtonCollapse"), Qt::LeftButton);
    for (int i = 0; i < box()->bandCount(); ++i) EXPECT_FALSE(box()->band(i)->expanded()) << i;
    // A folded band is shorter than the 63 of an open one.
    EXPECT_LT(box()->band(0)->height(), 63);
    QTest::mouseClick(control.findChild<QPushButton*>("ButtonExpand"), Qt::LeftButton);
    for (int i = 0; i < box()->bandCount(); ++i) EXPECT_TRUE(box()->band(i)->expanded()) << i;
    EXPECT_EQ(box()->band(0)->height(), 63);
}

TEST_F(PlayFixture, ButtonsShareTheTopInThirdsAndTheBoxFillsTheRest) {
    control.setCaptionCollapse("全部折叠");
    control.setCaptionExpand("全部展开");
    control.setCaptionCallMixer("系统混音器");
    control.resize(301, 240);
    settle();
    auto* collapse = control.findChild<QPushButton*>("ButtonCollapse");
    auto* expand = control.findChild<QPushButton*>("ButtonExpand");
    auto* call = control.findChild<QPushButton*>("ButtonCallMixer");
    EXPECT_EQ(collapse->text(), "全部折叠");
    EXPECT_EQ(call->text(), "系统混音器");
    // At width 301 the three buttons get 100, 100 and 101; the last one takes the leftover pixel.
    EXPECT_EQ(collapse->geometry(), QRect(0, 0, 100, collapse->sizeHint().height()));
    EXPECT_EQ(expand->x(), 100);
    EXPECT_EQ(call->x(), 200);
    EXPECT_EQ(call->width(), 101);
    // The band box starts under the buttons and takes the full width and the remaining height.
    EXPECT_EQ(box()->geometry(), QRect(0, collapse->height(), 301, 240 - collapse->height()));
}

TEST(MixerPlayControl, AFailingReadStopsBuildingTheBands) {
    CardLayout layout = HdaCard();
    // Reads of PCM fail; this is set up before the card is installed.
    layout.card->failReadsOf(layout.pcm);
    FakeMixerInstall install(layout.card);
    TMixerControlPlayVolume control;
    control.Open();
    settle();
    // Building stops at the failing line: Master is in, and CD, which comes after PCM, is left out
    // as well.
    EXPECT_EQ(control.findChild<TJvScrollMax*>("VolumeJvScrollMax")->bandCount(), 1) << "only Master, before PCM";
    EXPECT_EQ(control.findChild<QSlider*>("VolumeTrackBarArray3"), nullptr);
}

// Dragging to a value and dragging again to what the bar then shows must leave the card where it is: the bar and the
// card do not creep apart over repeated moves.
TEST(MixerPlayControl, AValueSurvivesTheLoopThroughTheCardsOwnRange) {
    struct Case {
        int64_t min, max;
    };
    // A short range, one longer than the bar's scale, and a negative one.
    for (const Case c : {Case{0, 87}, Case{0, 65536}, Case{-10239, 0}}) {
        auto card = std::make_shared<FakeMixerCard>();
        const int d = card->addDestination(platform::mixer::kComponentSpeakers, "Master");
        const uint32_t master = card->addVolume(card->destinationLine(d), c.min, c.max, c.min);
        FakeMixerInstall install(card);
        TMixerControlPlayVolume control;
        control.Open();
        settle();
        QSlider* bar = control.findChild<QSlider*>("VolumeTrackBarArray0");
        ASSERT_NE(bar, nullptr);
        for (int v : {1, 333, 32768, 40000, 65534, 65535}) {
            drag(bar, v);
            settle();
            const int first = bar->value();
            const int64_t raw = card->raw(master);
            // Only when the card has at least as many steps as the bar does the bar keep the exact
            // dragged value; on 0..87 it snaps to a scaled raw value.
            if (c.max - c.min >= 65535) { EXPECT_EQ(first, v) << c.max << " " << v; }
            // Moving one step away first makes the second drag back to first a real change; from 0
            // the step goes to 1.
            drag(bar, first == 0 ? 1 : first - 1); // move away, then back to the shown value
            drag(bar, first);
            settle();
            EXPECT_EQ(bar->value(), first) << c.min << ".." << c.max << " at " << v;
            // Dragging back to the shown value must give the same raw value, so repeated moves
            // never creep apart.
            EXPECT_EQ(card->raw(master), raw) << c.min << ".." << c.max << " at " << v;
        }
    }
}

TEST(MixerControls, WithoutAMixerBothAreDisabledAndQuiet) {
    // With NoMixerInstall in place, opening finds no mixer.
    NoMixerInstall none;
    TMixerControlPlayVolume play;
    play.Open();
    EXPECT_FALSE(play.findChild<TJvScrollMax*>("VolumeJvScrollMax")->isEnabled());
    EXPECT_EQ(play.findChild<TJvScrollMax*>("VolumeJvScrollMax")->bandCount(), 0);
    TMixerControlRecord record;
    record.Open();
    EXPECT_FALSE(record.findChild<QListWidget*>("CheckListBoxRecordPort")->isEnabled());
    EXPECT_FALSE(record.findChild<QSlider*>("TrackBarVolume")->isEnabled());
    // With no mixer, the record port reads -1.
    EXPECT_EQ(record.RecordPort(), -1);
    record.setRecordPort(0); // nothing to choose: no effect, no crash
    play.Close();
    record.Close();
    // Only play and record themselves are top-level windows, so no message box was opened.
    EXPECT_TRUE(QApplication::topLevelWidgets().size() <= 2) << "no message box came up";
}

struct RecordFixture : ::testing::Test {
    CardLayout layout;
    std::unique_ptr<FakeMixerInstall> install;
    TMixerControlRecord control;

    // Each call replaces the layout and drops the old install before making a new one, so only one
    // install exists at a time and the same control can be opened again over another card.
    void open(CardLayout l) {
        layout = std::move(l);
        install.reset();
        install = std::make_unique<FakeMixerInstall>(layout.card);
        control.resize(320, 200);
        control.show();
        control.Open();
        settle();
    }
    QListWidget* list() { return control.findChild<QListWidget*>("CheckListBoxRecordPort"); }
    QSlider* bar() { return control.findChild<QSlider*>("TrackBarVolume"); }
};

TEST_F(RecordFixture, ASingleChoiceChecksOneItemAndTheBarFollowsItsSource) {
    open(HdaCard());
    ASSERT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->item(3)->text(), "Stereo Mix");
    EXPECT_EQ(checks(list()), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(control.Volume(), shown(40, 0, 63));
    // The bar is inverted, so its value is 65535 minus the volume.
    EXPECT_EQ(bar()->value(), 65535 - shown(40, 0, 63)) << "the top is the loudest";

    clickItem(list(), 2);
    settle();
    ASSERT_EQ(layout.card->writes, 1);
    // The single-choice write sets only the clicked item's flag, here row 2 of four.
    EXPECT_EQ(layout.card->writeLog[0].second, (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_EQ(checks(list()), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(control.RecordPort(), 2);
    // The volume is read again from the card once it has announced the change; Line's volume is 0.
    EXPECT_EQ(control.Volume(), 0) << "Line's volume, read after the card announced the change";

    clickItem(list(), 3); // Stereo Mix has no volume
    settle();
    EXPECT_FALSE(bar()->isEnabled());
    // With no volume, the bar is disabled and put at its minimum.
    EXPECT_EQ(bar()->value(), bar()->minimum());
    clickItem(list(), 1);
    settle();
    EXPECT_TRUE(bar()->isEnabled());
    EXPECT_EQ(control.Volume(), 65535);
    // Three clicks make three writes: choosing a source writes, and reading its volume does not.
    EXPECT_EQ(layout.card->writes, 3);
}

TEST_F(RecordFixture, ASeveralChoiceTogglesTheClickedItem) {
    open(SwitchCard());
    // Several items may be on at once; SwitchCard starts with the first and the third.
    EXPECT_EQ(checks(list()), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(control.RecordPort(), 0) << "the first item is selected at opening";
    EXPECT_EQ(control.Volume(), shown(-3000, -10239, 0));
    EXPECT_EQ(layout.card->writes, 0);

    clickItem(list(), 1);
    settle();
    // A click on item 1 turns it on without touching the others, and a second click turns it off
    // again.
    EXPECT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{1, 1, 1}));
    clickItem(list(), 1);
    settle();
    EXPECT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{1, 0, 1}));
    EXPECT_EQ(checks(list()), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(layout.card->writes, 2);
}

TEST_F(RecordFixture, OutsideChangesMoveTheChecksAndTheBarWithoutWriting) {
    open(HdaCard());
    // The selection moves to CD from outside; the checks and the bar follow, here to CD's full
    // volume.
    layout.card->outsideChange(layout.selection, {0, 1, 0, 0});
    settle();
    EXPECT_EQ(checks(list()), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(control.Volume(), 65535) << "CD's volume";
    layout.card->outsideRawChange(layout.sourceVolumes[1], 16);
    settle();
    EXPECT_EQ(control.Volume(), shown(16, 0, 31));
    // A change to a source that is not chosen leaves the bar alone.
    layout.card->outsideRawChange(layout.sourceVolumes[0], 1); // not the current source: no effect
    settle();
    EXPECT_EQ(control.Volume(), shown(16, 0, 31));
    EXPECT_EQ(layout.card->writes, 0);
}

TEST_F(RecordFixture, TheBarAndTheProperties) {
    open(HdaCard());
    // A bar value of 65535 - 30000 stands for a volume of 30000, which is written to the first
    // source's volume.
    drag(bar(), 65535 - 30000);
    settle();
    ASSERT_EQ(layout.card->writes, 1);
    EXPECT_EQ(layout.card->writeLog[0], (std::pair<uint32_t, std::vector<uint32_t>>{layout.sourceVolumes[0], {30000}}));
    control.setVolume(65535);
    control.setRecordPort(1);
    settle();
    // setVolume(65535) gives the top raw value 63 on 0..63, and setRecordPort(1) chooses the
    // second item; each is one write.
    EXPECT_EQ(layout.card->raw(layout.sourceVolumes[0]), 63);
    EXPECT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{0, 1, 0, 0}));
    EXPECT_EQ(layout.card->writes, 3);
}

TEST_F(RecordFixture, CloseRestoresTheWholeChoiceFoundAtOpening) {
    open(SwitchCard());
    // From {1,0,1}, turning item 0 off and item 1 on gives {0,1,1}; Close writes back the {1,0,1}
    // found at opening.
    clickItem(list(), 0); // off
    clickItem(list(), 1); // on
    settle();
    ASSERT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{0, 1, 1}));
    control.Close();
    EXPECT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{1, 0, 1}));

    // After reopening over another card, Close restores that card's own opening choice.
    open(HdaCard());
    clickItem(list(), 2);
    control.Close();
    EXPECT_EQ(layout.card->current(layout.selection), (std::vector<uint32_t>{1, 0, 0, 0}));
}

// A single choice of 40 inputs, the first called Ghost with no source line of that name.
CardLayout FortyInputs(int chosen) {
    CardLayout l;
    auto& c = *l.card;
    const int d = c.addDestination(platform::mixer::kComponentWaveIn, "Capture");
    std::vector<std::string> items{"Ghost"};
    for (int i = 1; i < 40; ++i) items.push_back("Input " + std::to_string(i));
    std::vector<uint32_t> values(40, 0);
    // Only the chosen input is on; inputs 1 to 39 get a source line with a 0..31 volume, and Ghost
    // gets none.
    values[size_t(chosen)] = 1;
    l.selection = c.addSelection(c.destinationLine(d), platform::mixer::kControlMux, items, values);
    for (int i = 1; i < 40; ++i) c.addVolume(c.addSource(d, items[size_t(i)]), 0, 31, 31);
    return l;
}

TEST_F(RecordFixture, ChoosingAShownItemClearsAChoiceBeyondThirtyOne) {
    open(FortyInputs(35));
    // With input 35 chosen and only 31 items shown, no shown item is checked.
    EXPECT_EQ(checks(list()), std::vector<bool>(31, false));
    clickItem(list(), 1);
    ASSERT_EQ(layout.card->writes, 1);
    std::vector<uint32_t> expected(40, 0);
    expected[1] = 1;
    // The write covers all 40 values, so the hidden choice at 35 is cleared and only 1 is on.
    EXPECT_EQ(layout.card->writeLog[0].second, expected);
}

TEST_F(RecordFixture, ItemsBeyondThirtyOneAreLeftOutAndAnItemWithoutSourceHasNoVolume) {
    open(FortyInputs(0));
    EXPECT_EQ(list()->count(), TMixerControlRecord::kMaxItems);
    // Ghost, the chosen first item, matches no source line, so the bar is off.
    EXPECT_FALSE(bar()->isEnabled()) << "no source line is called Ghost";
    EXPECT_EQ(bar()->value(), bar()->minimum());
    clickItem(list(), 30);
    settle();
    EXPECT_TRUE(bar()->isEnabled());
    ASSERT_EQ(layout.card->writes, 1);
    EXPECT_EQ(layout.card->writeLog[0].second.size(), 40u) << "the items past 31 keep their place in the write";
    EXPECT_EQ(layout.card->writeLog[0].second[30], 1u);
}

TEST_F(RecordFixture, LayoutGivesTheVolumeGroupFiftyThreePixelsOrAThird) {
    open(HdaCard());
    control.setCaptionRecordPort("录音端口");
    control.setCaptionVolume("音量");
    auto* port = control.findChild<QGroupBox*>("GroupBoxRecordPort");
    auto* volume = control.findChild<QGroupBox*>("GroupBoxVolume");
    EXPECT_EQ(port->title(), "录音端口");
    EXPECT_EQ(volume->title(), "音量");
    control.resize(300, 200);
    settle();
    EXPECT_EQ(port->width(), 247);
    // At width 300 a third would be 100, so the volume group gets its fixed 53 and the port group
    // the other 247.
    EXPECT_EQ(volume->geometry(), QRect(247, 0, 53, 200));
    control.resize(150, 200); // a third is only 50
    settle();
    EXPECT_EQ(port->width(), 100);
    // At 150 a third, 50, is less than 53, so the group takes 50: its width is the smaller of the
    // two.
    EXPECT_EQ(volume->width(), 50);
}

// The mixer program, replaced by a script that writes down its arguments.
struct MixerProgramTest : ::testing::Test {
    // The script and its record file live in a temporary directory that is removed with the
    // fixture.
    QTemporaryDir dir;
    QString program, record;
    void SetUp() override {
        program = dir.filePath("mixer");
        record = dir.filePath("arguments");
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script prints each argument in brackets to a side file and then renames it, so the
        // record file only ever appears complete. With no arguments, printf prints the format
        // once, giving "[]".
        f.write(
            ("#!/bin/sh\nprintf '[%s]' \"$@\" > '" + record + ".part' && mv '" + record + ".part' '" + record + "'\n")
                .toUtf8());
        f.close();
        // Owner read, write and execute, so the controls see an executable file.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString arguments() {
        // Waits up to 10 seconds for the record; if it never appears, "(not started)" makes the
        // comparison fail readably.
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(record) && !deadline.hasExpired()) QTest::qWait(20);
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("(not started)");
    }
};

TEST_F(MixerProgramTest, PlayStartsItWithoutArgumentsAndRecordOnItsInputDevices) {
    NoMixerInstall none; // the button works without a mixer too
    TMixerControlPlayVolume play;
    play.setMixerPath(program);
    QTest::mouseClick(play.findChild<QPushButton*>("ButtonCallMixer"), Qt::LeftButton);
    EXPECT_EQ(arguments(), "[]");
    // Removed so the second wait sees only the record control's own run.
    QFile::remove(record);
    TMixerControlRecord rec;
    rec.setMixerPath(program);
    QTest::mouseClick(rec.findChild<QPushButton*>("ButtonCallMixer"), Qt::LeftButton);
    // The record control passes --tab=4, while the play control passes nothing.
    EXPECT_EQ(arguments(), "[--tab=4]");
}

TEST_F(MixerProgramTest, AMissingOrNotExecutablePathStartsNothing) {
    TMixerControlPlayVolume play;
    // A missing file, an empty path and a directory each start nothing.
    for (const QString& path : {dir.filePath("missing"), QString(), dir.path()}) {
        play.setMixerPath(path);
        QTest::mouseClick(play.findChild<QPushButton*>("ButtonCallMixer"), Qt::LeftButton);
    }
    // Then the script itself, without its execute bit.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    play.setMixerPath(program);
    QTest::mouseClick(play.findChild<QPushButton*>("ButtonCallMixer"), Qt::LeftButton);
    // Gives any wrongly started script time to write its record before the check.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(record));
}

} // namespace
