// The level meter offscreen, found by object names: how bars follow readings and fall, the peak and valley marks
// with the 0.8 s re-arm on a test clock, the pixels of bars and ruler, the layout, and the menu writing the settings.

#include "TPowerMeter.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace velmor;
using namespace std::chrono_literals;

namespace {

// Each test gets a shown 62×200 meter bound to the fields below. The meter keeps reading and
// writing those fields, so a test changes an option by assigning the field and reads a menu choice
// back from it.
class Meter : public ::testing::Test {
protected:
    void SetUp() override {
        meter.SetMaxValue(32768);
        // The meter's time comes from now, which only moves when a test adds to it, so the 0.8 s
        // re-arm can be stepped exactly.
        meter.SetClock([this] { return now; });
        meter.BindOptions(range, keepPeak, keepValley, dynamic, instant);
        meter.resize(62, 200);
        meter.show();
    }
    QWidget* child(const char* name) { return meter.findChild<QWidget*>(name); }
    QAction* item(const char* name) { return meter.findChild<QAction*>(name); }
    QImage bar() { return child("fPaintBoxLeftChannel")->grab().toImage(); }
    // Masks off alpha so rows compare by RGB alone; a set holding one colour means the whole row
    // is that colour.
    static std::set<QRgb> rowColours(const QImage& image, int y) {
        std::set<QRgb> colours;
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    }
    // True when some row of the image is entirely colour, which is how the tests find a mark line.
    static bool hasRowOf(const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            if (rowColours(image, y) == std::set<QRgb>{colour}) return true;
        return false;
    }

    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1000s;
    int32_t range = 90;
    bool keepPeak = true, keepValley = true, dynamic = false, instant = true;
    TPowerMeter meter;
};

TEST_F(Meter, ABarJumpsUpAtOnceAndFallsOneDbPerReadingAndRedraw) {
    EXPECT_EQ(meter.LevelLeft(), 90) << "Reset drops to the floor of 32768";
    struct Step {
        float left, right;
        int32_t shownLeft, shownRight; // after DrawLevels
    };
    // For each reading-and-redraw pair, a louder reading shows Trunc of its magnitude plus one
    // (−20.7 → 21, 0.4 → 1, −29.9 → 30), while a quieter one lets the shown value fall by one (21
    // → 22 → 23).
    const Step steps[] = {
        {-20.7f, 30.2f, 21, 31}, // louder than the last reading: Trunc(x), then one more by the redraw
        {-50, -31, 22, 32},      // quieter: one dB per reading, one per redraw
        {-50, -29.9f, 23, 30},
        {0.4f, -90, 1, 31},
    };
    for (const Step& s : steps) {
        meter.SetLevels(s.left, s.right);
        meter.DrawLevels();
        EXPECT_EQ(std::make_pair(meter.LevelLeft(), meter.LevelRight()), std::make_pair(s.shownLeft, s.shownRight))
            << s.left << " " << s.right;
    }
}

// Once the meter is disabled, repeated loud readings no longer lift the bar, which sinks to the 90
// dB floor, while the peak mark from the first −3 dB reading is still drawn.
TEST_F(Meter, ADisabledMeterFallsToABlackBar) {
    meter.SetLevels(-3, -3);
    meter.DrawLevels();
    meter.setEnabled(false);
    for (int i = 0; i < 100; ++i) {
        meter.SetLevels(-3, -3);
        meter.DrawLevels();
    }
    EXPECT_EQ(meter.LevelLeft(), 90);
    const QImage image = bar();
    // Mark rows scale dB onto the box height, row = round(h × dB / range), here 3/90 of the
    // height.
    const int peakRow = int(std::lround(image.height() * 3 / 90.0));
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(rowColours(image, y), std::set<QRgb>{y == peakRow ? 0xFFFF00u : 0u}) << "only the peak mark at " << y;
}

TEST_F(Meter, PeakAndValleyMarksFromTheLastResetAndTheirDynamicRearm) {
    EXPECT_FALSE(hasRowOf(bar(), 0xFFFF00)) << "no peak line after Reset";
    keepValley = false; // the valley line would cover the peak line on the same row
    meter.SetLevels(-10, -10);
    meter.DrawLevels();
    EXPECT_EQ(meter.PeakLeft(), 10);
    const QImage marked = bar();
    const int peakRow = int(std::lround(marked.height() * 10 / 90.0));
    EXPECT_EQ(rowColours(marked, peakRow), std::set<QRgb>{0xFFFF00});
    // Each reading lowers the shown level by one dB, so 20 of these readings take it from 10 to 30
    // and the rest hold it there, with no DrawLevels call needed.
    for (int i = 0; i < 30; ++i) meter.SetLevels(-30, -30); // falls to 30 and stays
    EXPECT_EQ(meter.LevelLeft(), 30);
    EXPECT_EQ(std::make_pair(meter.PeakLeft(), meter.ValleyLeft()), std::make_pair(10, 30)) << "static marks";

    // With dynamic marks, both marks return to the current level once 0.8 s pass without a change;
    // 790 ms stays short of that and 810 ms passes it.
    dynamic = true;
    now += 790ms;
    meter.SetLevels(-30, -30);
    EXPECT_EQ(meter.PeakLeft(), 10) << "0.79 s after the last change";
    now += 20ms;
    meter.SetLevels(-30, -30);
    EXPECT_EQ(meter.PeakLeft(), 30) << "0.81 s: both marks back at the level";
    EXPECT_EQ(meter.ValleyRight(), 30);

    meter.Reset();
    // Reset sets the marks to INT32_MAX and 0, and with those values no peak line is drawn.
    EXPECT_EQ(std::make_pair(meter.PeakLeft(), meter.ValleyLeft()), std::make_pair(INT32_MAX, 0));
    EXPECT_FALSE(hasRowOf(bar(), 0xFFFF00));
}

TEST_F(Meter, AtRange24OnlyTheStripRowsOf24dbFillTheBar) {
    range = 24;
    keepValley = false;
    meter.SetLevels(-11.5f, -11.5f); // 11, shown as 12: the lower half of the bar
    meter.DrawLevels();
    const QImage image = bar();
    // For this layout's 16×194 box, top = round(194 × 12/24) = 97 and peak = round(194 × 11/24) =
    // 89. Rows above 97 are black except the yellow 89, and the rest show strip colours.
    const int h = image.height(), top = int(std::lround(h * 12 / 24.0)), peak = int(std::lround(h * 11 / 24.0));
    std::set<QRgb> strip;
    // The 24 strip colours a 24 dB bar may use, with alpha masked off.
    for (int r = 0; r < 24; ++r) strip.insert(TPowerMeter::StripColor(r) & 0xFFFFFF);
    for (int y = 0; y < h; ++y) {
        const auto colours = rowColours(image, y);
        ASSERT_EQ(colours.size(), 1u) << y;
        const QRgb c = *colours.begin();
        if (y == peak)
            EXPECT_EQ(c, 0xFFFF00u) << "the peak line";
        else if (y < top)
            EXPECT_EQ(c, 0u) << y;
        else
            EXPECT_TRUE(strip.count(c)) << y << " " << std::hex << c;
    }
    // The bottom row shows strip row 23 and the first lit row shows strip row 12.
    EXPECT_EQ(*rowColours(image, h - 1).begin(), TPowerMeter::StripColor(23) & 0xFFFFFF) << "the bottom is -24 dB";
    EXPECT_EQ(*rowColours(image, top).begin(), TPowerMeter::StripColor(12) & 0xFFFFFF);
}

TEST(MeterStrip, ColoursOfTheGivenRows) {
    const std::pair<int, QRgb> rows[] = {{0, 0xFF0019},  {5, 0xFF0000},  {10, 0xFF7D00}, {15, 0xFFEC00},
                                         {20, 0xE5F307}, {30, 0x8BDA1B}, {50, 0x01A936}, {70, 0x018129},
                                         {77, 0x017023}, {119, 0x017023}};
    // Rows past 77 keep the colour of row 77, as the 119 case checks.
    for (auto [row, colour] : rows) EXPECT_EQ(TPowerMeter::StripColor(row) & 0xFFFFFF, colour) << row;
}

TEST(MeterRuler, TicksOfEveryRangeAndOfStoredRangesOutsideThem) {
    auto ticks = [](int32_t first, int32_t step, int32_t last) {
        std::vector<int32_t> v;
        for (int32_t f = first; f <= last; f += step) v.push_back(f);
        return v;
    };
    EXPECT_EQ(TPowerMeter::RulerTicks(24), ticks(1, 2, 23));
    EXPECT_EQ(TPowerMeter::RulerTicks(42), ticks(1, 4, 41));
    EXPECT_EQ(TPowerMeter::RulerTicks(60), ticks(1, 6, 55));
    EXPECT_EQ(TPowerMeter::RulerTicks(78), ticks(1, 8, 73));
    EXPECT_EQ(TPowerMeter::RulerTicks(90), ticks(1, 10, 81));
    // Stored ranges snap to one of the five: 33 and below, negatives and INT32_MIN go to 24, 34
    // goes to 42, and 200 and INT32_MAX go to 90.
    for (auto [stored, snapped] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 24}, {5, 24}, {33, 24}, {34, 42}, {200, 90}, {-7, 24}, {INT32_MAX, 90}, {INT32_MIN, 24}})
        EXPECT_EQ(TPowerMeter::SnapRange(stored), snapped) << stored;
}

TEST_F(Meter, RulerTicksAreYellowOnTheRightHalfAtTheirRows) {
    for (auto [name, r] : {std::pair{"fPPMItem24db", 24}, std::pair{"fPPMItem60db", 60}}) {
        item(name)->trigger();
        const QImage image = child("fPaintBoxLevelRuller")->grab().toImage();
        const int w = image.width(), h = image.height();
        for (int32_t f : TPowerMeter::RulerTicks(r)) {
            // Tick rows use the same round(h × f / range) as the bars; a row that rounds to h lies
            // below the box and is skipped.
            const int y = int(std::lround(double(h) * f / r));
            if (y >= h) continue;
            EXPECT_EQ(image.pixel(w - 1, y) & 0xFFFFFF, 0xFFFF00u) << r << " " << f;
            EXPECT_EQ(image.pixel(w - 2, y) & 0xFFFFFF, 0xFFFF00u) << r << " " << f;
        }
        EXPECT_EQ(image.pixel(w - 1, 0) & 0xFFFFFF, 0xA0A0A0u) << "the shadow colour between ticks";
    }
}

// At every range, as tall as RulerFitHeight asks: no label is cut at the top or the bottom edge (where the white of
// its text would show in the edge row: the ground is grey, the ticks yellow), and no two labels run into each other
// (every row of white between the edges belongs to one label: a label's ink is one run of rows).
TEST_F(Meter, RulerLabelsLieInsideTheBoxOneBelowTheOther) {
    meter.resize(200, 100);
    for (auto [name, r] : {std::pair{"fPPMItem24db", 24}, std::pair{"fPPMItem42db", 42}, std::pair{"fPPMItem60db", 60},
                           std::pair{"fPPMItem78db", 78}, std::pair{"fPPMItem90db", 90}}) {
        item(name)->trigger();
        // RulerFitHeight gives the meter height at which this range's labels fit, and the check
        // runs at exactly that height.
        meter.resize(200, meter.RulerFitHeight());
        const QImage image = child("fPaintBoxLevelRuller")->grab().toImage();
        auto inked = [&](int y) {
            // Scans the left half, away from the ticks on the right. Blue above 0xC0 picks out
            // white text, since the yellow ticks have no blue and the grey ground has 0xA0.
            for (int x = 0; x < image.width() / 2; ++x)
                if (qBlue(image.pixel(x, y)) > 0xC0) return true;
            return false;
        };
        EXPECT_FALSE(inked(0)) << r << ": a label cut at the top";
        EXPECT_FALSE(inked(image.height() - 1)) << r << ": a label cut at the bottom";
        // Counts runs of inked rows; one run per tick means each label stands apart from the next.
        int runs = 0;
        for (int y = 0; y < image.height(); ++y)
            if (inked(y) && (y == 0 || !inked(y - 1))) ++runs;
        EXPECT_EQ(runs, int(TPowerMeter::RulerTicks(r).size())) << r << ": labels over each other";
    }
}

TEST_F(Meter, LayoutFollowsTheSize) {
    // t = (62 - 2) div 3 = 20, a = 18: ruler 2..24, left bar 24..42, right bar 42..60, from y 2 to H - 2.
    EXPECT_EQ(child("fPaintPanelLevelRuller")->geometry(), QRect(2, 2, 22, 196));
    EXPECT_EQ(child("fPaintPanelLeftChannel")->geometry(), QRect(24, 2, 18, 196));
    EXPECT_EQ(child("fPaintPanelRightChannel")->geometry(), QRect(42, 2, 18, 196));
    // The paint box sits 1 pixel in from each side of its panel: 18 − 2 = 16 and 196 − 2 = 194.
    EXPECT_EQ(child("fPaintBoxLeftChannel")->geometry(), QRect(1, 1, 16, 194)) << "inside the lowered bevel";
    meter.resize(92, 100);
    // At 92 wide t = 30, so the right bar ends at 3 × 30 = 90, 2 short of the edge; its height is
    // 100 − 4 = 96.
    EXPECT_EQ(child("fPaintPanelRightChannel")->geometry(), QRect(3 * 30 - 27, 2, 27, 96));
    EXPECT_EQ(child("fPaintBoxLevelRuller")->toolTip(), QStringLiteral("播放电平标尺，按右键调节"));
    EXPECT_EQ(child("fPaintBoxRightChannel")->toolTip(), QStringLiteral("右声道电平表"));
}

TEST_F(Meter, MenuShowsAndWritesTheBoundSettings) {
    auto* menu = meter.findChild<QMenu*>("fPPMChannelLevel");
    ASSERT_NE(menu, nullptr);
    // The popup handler sets each item's check mark from the bound fields, so it has to run before
    // the marks are read.
    meter.PPMChannelLevelPopup();
    EXPECT_TRUE(item("fPPMItem90db")->isChecked());
    EXPECT_FALSE(item("fPPMItem24db")->isChecked());
    EXPECT_TRUE(item("fPPMItemStatic")->isChecked());
    EXPECT_TRUE(item("fPPMItemInstant")->isChecked());
    EXPECT_EQ(item("fPPMItem42db")->text(), QStringLiteral("-&42dB ~ 0dB"));
    EXPECT_EQ(item("fPPMItemDynamic")->text(), QStringLiteral("动态峰/谷值(&D)"));

    // Counts how often the ruler image is rebuilt across one menu choice and the repaint that
    // follows it.
    auto rulerBuildsAfter = [&](const char* name) {
        const int before = meter.RulerBuilds();
        item(name)->trigger();
        child("fPaintBoxLevelRuller")->grab();
        return meter.RulerBuilds() - before;
    };
    EXPECT_EQ(rulerBuildsAfter("fPPMItem60db"), 1);
    EXPECT_EQ(range, 60);
    EXPECT_EQ(rulerBuildsAfter("fPPMItem60db"), 1) << "the same range rebuilds too";
    const int builds = meter.RulerBuilds();
    child("fPaintBoxLevelRuller")->grab();
    EXPECT_EQ(meter.RulerBuilds(), builds) << "a plain repaint draws the cached image";

    item("fPPMItemKeepPeak")->trigger();
    item("fPPMItemKeepValley")->trigger();
    item("fPPMItemDynamic")->trigger();
    item("fPPMItemAverage")->trigger();
    EXPECT_FALSE(keepPeak || keepValley || instant);
    EXPECT_TRUE(dynamic);
    // LevelMeterMethod exposes an atomic flag, and choosing Average clears it.
    EXPECT_FALSE(meter.LevelMeterMethod()->load()) << "the feeding threads see the method";
    item("fPPMItemStatic")->trigger();
    item("fPPMItemInstant")->trigger();
    EXPECT_FALSE(dynamic);
    EXPECT_TRUE(instant && meter.LevelMeterMethod()->load());

    range = 33; // as if read from a damaged settings file
    meter.PPMChannelLevelPopup();
    // A range outside the five leaves every range item unchecked, while Range() reports it snapped
    // to 24.
    for (const char* name : {"fPPMItem24db", "fPPMItem42db", "fPPMItem60db", "fPPMItem78db", "fPPMItem90db"})
        EXPECT_FALSE(item(name)->isChecked()) << name;
    EXPECT_EQ(meter.Range(), 24);
}

TEST(MeterBinding, AStoredRangeOutsideTheFiveIsSnappedAndDrawsWithoutHanging) {
    for (int32_t stored : {0, 5, 200}) {
        int32_t range = stored;
        bool a = true, b = true, c = false, d = false;
        TPowerMeter meter;
        meter.SetMaxValue(32767);
        meter.BindOptions(range, a, b, c, d);
        // BindOptions writes the snapped range back into the caller's field.
        EXPECT_EQ(range, TPowerMeter::SnapRange(stored)) << "written back";
        // d is bound as instant and is false, so the method flag starts cleared.
        EXPECT_FALSE(meter.LevelMeterMethod()->load());
        meter.resize(40, 120);
        meter.show();
        meter.findChild<QWidget*>("fPaintBoxLevelRuller")->grab();
        // A reading far below every floor must still leave the shown level within the snapped
        // range.
        meter.SetLevels(-200, -200);
        meter.DrawLevels();
        EXPECT_LE(meter.LevelLeft(), range);
    }
}

TEST(MeterLevels, LevelToDb) {
    // These cases match 20·log10(level/max). A zero max gives 0, a level of 0 or below gives the
    // floor of about −90.309, and half scale gives about −6.02.
    EXPECT_EQ(TPowerMeter::LevelToDB(5, 0), 0);
    EXPECT_NEAR(TPowerMeter::LevelToDB(0, 32768), -90.309, 1e-3);
    EXPECT_NEAR(TPowerMeter::LevelToDB(-3, 32767), -90.309, 1e-3);
    EXPECT_NEAR(TPowerMeter::LevelToDB(16384, 32768), -6.0206, 1e-4);
}

} // namespace
