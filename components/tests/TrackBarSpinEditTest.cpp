/*
 * Covers the value conversions of the spin edit and the TTrackBarSpinEdit widget. The widget is
 * built from a line edit, up-down buttons, an arrow button, a thin progress strip and a pop-up
 * track bar. ValueToText formats a position by value type and may write a rounded value back into
 * the position it is given. TextToValue parses text and reports whether it was valid. The widget
 * tests find children by object name, type into the edit or click the buttons, and observe
 * Position, the edit's text and colour, and the OnChange count. The pop-up tests drive a whole
 * press, drag and release on the arrow.
 */
#include "TTrackBarSpinEdit.h"
#include "UpDownButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// One formatting case: the type, the position passed in, the digits after the point, the expected
// text and the position expected back.
struct WriteCase {
    TValueType type;
    long double position;
    int digits;
    const char* text;
    long double stored; // Position after writing
};

// One parsing case: valid is the expected result of TextToValue and value is its expected output.
struct ReadCase {
    TValueType type;
    const char* text;
    bool valid;
    long double value;
};

// The edit's base colour is how the widget signals invalid, out-of-range or default-magnitude
// values.
QColor editColor(const TTrackBarSpinEdit& spin) {
    return spin.findChild<QLineEdit*>("FEdit")->palette().color(QPalette::Base);
}

// Sends a mouse event with the left button held, as the window system does during a drag.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // A release leaves no button held. A move reports no button of its own while the left one
    // stays held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(TrackBarSpinValues, WritesEachTypeWithHalvesToEvenAndCarriedFractions) {
    // vtInt rounds halves to even (2.5 to 2, 3.5 to 4) and writes the rounded value back.
    // vtMMSSkkk keeps counting minutes past 59, so 3725.25 s is 62:05.250. vtHHMMSS30 turns the
    // fraction into thirtieths, so 61.5 s ends in 15 frames. vtHHMMSS drops the fraction, so
    // 3723.9 gives 01:02:03.
    const WriteCase cases[] = {
        {vtInt, 2.5L, 0, "2", 2},
        {vtInt, 3.5L, 0, "4", 4},
        {vtInt, -0.4L, 0, "0", 0},
        {vtFloat, 3.14159L, 2, "3.14", 3.14159L},
        {vtFloat, -2.0L, 3, "-2.000", -2},
        {vtFloat, 1.5e20L, 2, "1.5E+20", 1.5e20L}, // 21 whole digits > Precision 18
        {vtMMSSkkk, 3725.25L, 0, "62:05.250", 3725.25L},
        {vtMMSSkkk, 59.9996L, 0, "01:00.000", 59.9996L}, // 1000 ms carry into the seconds
        {vtMMSSkkk, -3.0L, 0, "00:00.000", -3},
        {vtHHMMSS30, 61.5L, 0, "00:01:01:15", 61.5L},
        {vtHHMMSS30, 1.99L, 0, "00:00:02:00", 1.99L}, // 29.7 frames round to 30 and carry
        {vtHHMMSS30, 360000.0L, 0, "100:00:00:00", 360000},
        {vtHHMMSS, 3723.9L, 0, "01:02:03", 3723.9L},
    };
    for (const WriteCase& c : cases) {
        long double position = c.position;
        // Precision is 18 for every case. The position is passed by reference so that any rounding
        // written back can be checked.
        EXPECT_EQ(ValueToText(position, c.type, 18, c.digits), c.text) << static_cast<double>(c.position);
        EXPECT_EQ(position, c.stored) << c.text;
    }
}

TEST(TrackBarSpinValues, ReadsFieldsFromTheRightAndNumbersWithPointOrComma) {
    // Fields are weighted from the right, so "1:2:3" is 3600 + 120 + 3 = 3723 and "+1:-2:3" is
    // 3600 - 120 + 3 = 3483. "00:01.5" is 1 s plus 5 ms, and "00:00:01:15" is 1 s plus 15/30 s.
    const ReadCase cases[] = {
        {vtHHMMSS, "1:2:3", true, 3723},
        {vtHHMMSS, "9:1:2:3", true, 3723}, // fields further left are ignored
        {vtHHMMSS, "0:0:75", true, 75},    // no range test
        {vtHHMMSS, "+1:-2:3", true, 3483},
        {vtHHMMSS, "5:30", false, 0},
        {vtHHMMSS, "1::3", false, 0},
        {vtHHMMSS, "1:x:3", false, 0},
        {vtMMSSkkk, "00:01.5", true, 1.005L}, // the milliseconds are a count
        {vtMMSSkkk, "1.2.3", true, 62.003L},
        {vtMMSSkkk, "1:2:3", false, 0}, // no "." before the milliseconds
        {vtMMSSkkk, "01.500", false, 0},
        {vtHHMMSS30, "00:00:01:15", true, 1.5L},
        {vtHHMMSS30, "01:15", false, 0},
        {vtFloat, "1.5", true, 1.5L},
        {vtFloat, "1,5", true, 1.5L},
        {vtFloat, " -2.5e1 ", true, -25},
        {vtFloat, "+.5", true, 0.5L},
        {vtInt, "7.25", true, 7.25L}, // kept until the text is next written
        {vtFloat, "abc", false, 0},
        {vtFloat, "inf", false, 0},
        {vtFloat, "", false, 0},
        {vtFloat, "1.5x", false, 0},
        {vtFloat, "1.5.2", false, 0},
        {vtFloat, "+-1", false, 0},
        {vtHHMMSS, "1:2:+-3", false, 0},
    };
    for (const ReadCase& c : cases) {
        // Starting from 99 shows that a failed parse sets the output to 0 rather than leaving it
        // unchanged.
        long double value = 99;
        EXPECT_EQ(TextToValue(c.text, c.type, value), c.valid) << c.text;
        EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.value), 1e-12) << c.text;
    }
}

TEST(TrackBarSpinEdit, HasItsChildrenLaidOutAtTheConstructionSize) {
    TTrackBarSpinEdit spin;
    // The three top controls share the 101-pixel width as 79 + 11 + 11. The 8-pixel strip starts
    // at row 17, overlapping the edit's last row.
    EXPECT_EQ(spin.size(), QSize(101, 25));
    EXPECT_EQ(spin.findChild<QLineEdit*>("FEdit")->geometry(), QRect(0, 0, 79, 18));
    EXPECT_EQ(spin.findChild<UpDownButtons*>("FUpDown")->geometry(), QRect(79, 0, 11, 18));
    auto* arrow = spin.findChild<QToolButton*>("FArrowButton");
    EXPECT_EQ(arrow->geometry(), QRect(90, 0, 11, 18));
    EXPECT_EQ(arrow->text(), QString::fromUtf8("▼"));
    EXPECT_EQ(spin.findChild<QProgressBar*>("FProgress")->geometry(), QRect(0, 17, 101, 8));
    EXPECT_EQ(spin.findChild<QLineEdit*>("FEdit")->text(), "0");
    // Focus given to the widget goes to the edit.
    EXPECT_EQ(spin.focusProxy(), spin.findChild<QLineEdit*>("FEdit"));
}

TEST(TrackBarSpinEdit, ColoursTheEditByValidityRangeAndDefaultMagnitude) {
    TTrackBarSpinEdit spin;
    QPalette palette = spin.palette();
    palette.setColor(QPalette::Base, QColor(240, 200, 120));
    spin.setPalette(palette);
    spin.setValueType(vtFloat);
    spin.setMin(-10);
    spin.setMax(10);
    spin.setDefaultPosition(5);
    auto* edit = spin.findChild<QLineEdit*>("FEdit");

    edit->clear();
    QTest::keyClicks(edit, "abc");
    // Invalid text reads as Position 0 and changes the edit's colour.
    EXPECT_EQ(spin.Position(), 0);
    EXPECT_TRUE(spin.lastTextInvalid());
    EXPECT_EQ(editColor(spin), QColor(255, 133, 80)) << "invalid";

    edit->clear();
    QTest::keyClicks(edit, "2");
    EXPECT_FALSE(spin.lastTextInvalid());
    EXPECT_EQ(editColor(spin), QColor(240, 200, 120)) << "normal";

    spin.setPosition(-5);
    EXPECT_EQ(editColor(spin), QColor(160, 133, 187)) << "-5 has the magnitude of the default 5";
    spin.setPosition(12);
    EXPECT_EQ(editColor(spin), QColor(247, 133, 80)) << "out of range";
}

TEST(TrackBarSpinEdit, StepsToTheBoundAndStillFiresWhenItCannotMove) {
    TTrackBarSpinEdit spin;
    spin.setMax(10);
    spin.setIncrement(3);
    // From 9 with step 3, an up step would reach 12, so it stops at Max 10.
    spin.setPosition(9);
    int changes = 0;
    spin.setOnChange([&] { ++changes; });
    auto* upDown = spin.findChild<UpDownButtons*>("FUpDown");

    // Clicks at y 2 hit the up half of the buttons; clicks at y 16 hit the down half.
    QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(spin.Position(), 10);
    EXPECT_EQ(spin.findChild<QLineEdit*>("FEdit")->text(), "10");
    EXPECT_EQ(changes, 2) << "the rewritten text and the step";
    QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(5, 2));
    EXPECT_EQ(spin.Position(), 10);
    EXPECT_EQ(changes, 3) << "a step that does not move still fires";

    auto* edit = spin.findChild<QLineEdit*>("FEdit");
    // The arrow keys in the edit step like the buttons: 10 - 3 = 7, then three down clicks give 4,
    // 1 and 0 at Min, and Up gives 3.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(spin.Position(), 7);
    for (int i = 0; i < 3; ++i) QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(5, 16));
    EXPECT_EQ(spin.Position(), 0) << "clamped at Min";
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(spin.Position(), 3);
}

TEST(TrackBarSpinEdit, ReadingTextRewritesTheEditFromPosition) {
    TTrackBarSpinEdit spin;
    spin.setMax(100);
    auto* edit = spin.findChild<QLineEdit*>("FEdit");
    edit->clear();
    // The typed 7.5 is kept as Position until Text is read. Reading it rewrites the edit with
    // vtInt rounding, 7.5 to 8 by halves to even, and stores 8.
    QTest::keyClicks(edit, "7.5");
    EXPECT_EQ(spin.Position(), 7.5L) << "a typed fraction is kept";
    EXPECT_EQ(spin.Text(), "8");
    EXPECT_EQ(edit->text(), "8");
    EXPECT_EQ(spin.Position(), 8);

    int changes = 0;
    spin.setOnChange([&] { ++changes; });
    // Setting invalid text reports a change, reads as 0 and writes "0" back.
    spin.setText("x");
    EXPECT_TRUE(spin.lastTextInvalid());
    EXPECT_EQ(spin.Position(), 0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(spin.Text(), "0");
}

TEST(TrackBarSpinEdit, StripFollowsPositionAndStaysWhenTheRangeCollapses) {
    TTrackBarSpinEdit spin;
    auto* strip = spin.findChild<QProgressBar*>("FProgress");
    spin.setMax(10);
    spin.setPosition(5);
    // The strip shows the position as a percentage of the range. Once Max equals Min, it keeps its
    // last value.
    EXPECT_EQ(strip->value(), 50);
    spin.setMax(0);
    spin.setPosition(3);
    EXPECT_EQ(strip->value(), 50);
}

class TrackBarSpinEditPopUp : public ::testing::Test {
protected:
    // Every pop-up test starts at 50 in a range of 0 to 100 and counts OnChange calls.
    void SetUp() override {
        spin_.setMax(100);
        spin_.setPosition(50);
        spin_.setOnChange([this] { ++changes_; });
        arrow_ = spin_.findChild<QToolButton*>("FArrowButton");
    }
    void showAt(int x, int y) {
        spin_.move(x, y);
        spin_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&spin_));
    }
    // The pop-up container is a child found by name, so nullptr means it is closed.
    TContainerForm* popUp() const { return spin_.findChild<TContainerForm*>("FPopUpContainer"); }

    TTrackBarSpinEdit spin_;
    QToolButton* arrow_ = nullptr;
    int changes_ = 0;
};

TEST_F(TrackBarSpinEditPopUp, OpensUnderTheArrowFollowsTheDragAndCloses) {
    showAt(100, 100);
    const QPoint inArrow(5, 9);
    sendMouse(arrow_, QEvent::MouseButtonPress, inArrow);
    TContainerForm* form = popUp();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(arrow_->isDown());
    auto* bar = form->findChild<QSlider*>("FPopUpTrackBar");
    ASSERT_NE(bar, nullptr);
    // The track bar has 101 - 12 = 89 steps; 50% of 89 is 44.5, which rounds to 44.
    EXPECT_EQ(bar->maximum(), 101 - 12);
    EXPECT_EQ(bar->value(), 44) << "44.5 rounds to even";
    EXPECT_EQ(bar->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, bar), 15) << "0.6 x the height";
    const QPoint origin = spin_.mapToGlobal(QPoint(0, 0));
    // The pop-up sits one pixel under the 25-pixel spin. Its left edge is 89 - 44 = 45 pixels
    // right of the spin's origin.
    EXPECT_EQ(form->geometry(), QRect(origin.x() + 89 - 44, origin.y() + 26, 101, 18));

    // One pixel of drag is one track-bar step here, so ten pixels move the bar from 44 to 54.
    sendMouse(arrow_, QEvent::MouseMove, inArrow + QPoint(10, 0));
    EXPECT_EQ(bar->value(), 54);
    EXPECT_EQ(spin_.Position(), 61) << "54/89 of 100, rounded by vtInt";
    EXPECT_GE(changes_, 1);
    sendMouse(arrow_, QEvent::MouseMove, inArrow + QPoint(1000, 0));
    EXPECT_EQ(spin_.Position(), 100) << "the track bar clamps the drag";

    // Releasing the button closes the pop-up and lets the arrow come back up.
    sendMouse(arrow_, QEvent::MouseButtonRelease, inArrow + QPoint(1000, 0));
    EXPECT_EQ(popUp(), nullptr);
    EXPECT_FALSE(arrow_->isDown());
}

TEST_F(TrackBarSpinEditPopUp, StaysOnTheScreenAtBothEdges) {
    const QRect screen = QApplication::primaryScreen()->geometry();
    spin_.setPosition(0); // the pop-up shifts right by the whole range
    // The spin starts 60 pixels before the right edge, so the shifted pop-up would cross it and
    // must be pulled back.
    showAt(screen.right() - 60, 100);
    sendMouse(arrow_, QEvent::MouseButtonPress, QPoint(5, 9));
    ASSERT_NE(popUp(), nullptr);
    EXPECT_EQ(popUp()->geometry().right(), screen.right());
    sendMouse(arrow_, QEvent::MouseButtonRelease, QPoint(5, 9));

    spin_.setPosition(100); // no shift
    // With the spin partly off the left edge, the pop-up must be pushed right so it starts at the
    // screen's left.
    showAt(screen.left() - 30, 100);
    sendMouse(arrow_, QEvent::MouseButtonPress, QPoint(5, 9));
    ASSERT_NE(popUp(), nullptr);
    EXPECT_EQ(popUp()->geometry().left(), screen.left());
    sendMouse(arrow_, QEvent::MouseButtonRelease, QPoint(5, 9));
}

TEST_F(TrackBarSpinEditPopUp, DoesNotOpenWithoutARange) {
    // With Max equal to Min there is no range to drag, so pressing the arrow opens nothing.
    spin_.setMax(0);
    showAt(100, 100);
    sendMouse(arrow_, QEvent::MouseButtonPress, QPoint(5, 9));
    EXPECT_EQ(popUp(), nullptr);
    sendMouse(arrow_, QEvent::MouseButtonRelease, QPoint(5, 9));
    EXPECT_FALSE(arrow_->isDown());
}
