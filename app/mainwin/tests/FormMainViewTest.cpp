// The pointer, wheel, time fields, status menus and side pane of the main window, offscreen over the real document
// manager and WavIO.so, with documents in memory and in temporary files: selection drags with auto-scroll from one
// timer, ruler and overview drags, the wheel over any part of the window, time-field editing with every shortcut
// restored, the 38,000 Hz relabel with undo through the real undo files, and a relabel that leaves a partial frame.
#include "FormMainFixture.h"
#include "ModalAnswer.h"
#include "PaintBox.h"
#include "ViewMath.h"
#include "WavePointer.h"
#include "WaveReader.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

// Lets gtest print a QString in a failure message as quoted UTF-8 text; without it, a failed
// EXPECT_EQ on two QStrings shows their raw object bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The fixture with the document kept in memory (false) or in a temporary file (true).
class FormMainView : public ::testing::TestWithParam<bool> {
protected:
    // The zero threshold goes into both the options and the manager's own field, and the check in
    // open() proves it took. The window is sized and shown before any test because several
    // expectations are worked out from the live widths of the wave box and ruler.
    void SetUp() override {
        if (GetParam()) {
            f.options->ThresholdOfMemoryOrDisk = 0;
            window().Manager().FThresholdOfMemoryOrDisk = 0;
        }
        window().resize(900, 600);
        window().show();
    }
    // Writes a.wav from the spec through the fixture, opens it, and checks that a document is
    // active and stored in the way the parameter asks.
    void open(const WaveSpec& spec) {
        f.open(f.wave("a.wav", spec));
        ASSERT_NE(window().Manager().ActiveWave(), nullptr);
        ASSERT_EQ(doc().FInMemory, !GetParam());
    }
    TFormMain& window() { return *f.window; }
    TWaveObject& doc() { return *window().Manager().ActiveWave(); }
    QAction* command(const char* name) { return f.command(name); }
    // Looks a child widget, action, menu or timer up by its object name anywhere under the main
    // window.
    template <typename T = QWidget> T* child(const char* name) { return window().findChild<T*>(name); }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    // There is one auto-scroll timer object, shared by the wave box and the ruler drags; the tests
    // read its isActive() to see whether a repeat is running.
    QTimer* timer() { return child<QTimer>("AutoScrollTimer"); }
    // Sets the selection through the manager's ChangeView, as the window's own code does. It then
    // refreshes the time labels and command states, because the tests read those labels and
    // enabled flags right after.
    void select(int64_t start, int64_t end) {
        window().Manager().ChangeView([&](WaveObjectView& v) { return v.SetSelection(start, end); });
        window().RefreshTimeFields();
        window().RefreshCommandStates();
    }
    // Sends the move synchronously, so its effect can be checked on the next line. The point may
    // lie outside the widget, even at a negative x, and the held buttons travel in the event.
    static void move(QWidget* box, int x, int y, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), box->mapToGlobal(QPointF(x, y)), Qt::NoButton, buttons, {});
        QCoreApplication::sendEvent(box, &e);
    }
    // The angle delta is in eighths of a degree, so 120 is one standard notch. The pixel delta
    // stays empty, with no scroll phase and no inversion.
    static void wheel(QWidget* over, QPoint at, QPoint delta) {
        QWheelEvent e(at, over->mapToGlobal(QPointF(at)), QPoint(), delta, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(over, &e);
    }
    // Reads the whole data back through WaveReader in chunks. Each call asks for everything from
    // the current offset to FDataLength and appends as many bytes as the reader hands out. The
    // loop ends as soon as a read yields nothing.
    std::vector<uint8_t> bytes() {
        std::vector<uint8_t> out;
        WaveReader reader(doc());
        const uint8_t* data = nullptr;
        for (int64_t n; (n = reader.read(int64_t(out.size()), doc().FDataLength - int64_t(out.size()), data)) > 0;)
            out.insert(out.end(), data, data + n);
        return out;
    }

    // A fresh fixture for each test; SetUp changes it before any document opens.
    FormMainFixture f;
};

// Names the two runs with the suffixes File and Memory, after the storage under test.
INSTANTIATE_TEST_SUITE_P(InMemoryAndInAFile, FormMainView, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(FormMainView, ASelectionDragAutoScrollsFromOneTimerWhileThePointerRestsOutside) {
    // With 8-bit mono, one frame is one byte, so 80000 frames are 80000 bytes and positions are
    // plain frame numbers.
    open({.rate = 8000, .channels = 1, .bits = 8, .frames = 80000});
    auto* box = child("PaintBoxWaveShape");
    const int w = box->width();
    // A collapsed selection puts the cursor at 40000, and the scale command then zooms from it.
    select(40000, 40000);
    command("MItemViewScale4")->trigger(); // 1:10 from the cursor: ten bytes a pixel
    ASSERT_EQ(doc().FView.ViewStart, 40000u);
    const uint32_t viewLength = doc().FView.ViewLength;
    // The shift is derived from the same view helpers the window uses, from the live box width, so
    // the expectations hold at any window size.
    const int64_t step = view::autoScrollShift(2, view::bytesPerPixel(viewLength, w)); // Round(75 / 30) = 2 (half)
    // The press in the middle of the box starts a selection and fixes its anchor; the later checks
    // compare against that anchor.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(w / 2, 10));
    const uint32_t anchor = doc().FRegion.SelAnchor;
    EXPECT_EQ(doc().FRegion.Selecting, 1);
    // The pointer rests 75 pixels to the right of the box with the button held. That gives one
    // immediate step and starts the repeat timer.
    move(box, w + 75, 10, Qt::LeftButton);
    EXPECT_EQ(doc().FView.ViewStart, 40000u + step) << "one step per move";
    EXPECT_EQ(doc().FView.ViewLength, viewLength);
    EXPECT_TRUE(window().AutoScrolling());
    ASSERT_TRUE(timer()->isActive());
    for (int i = 0; i < 5; ++i) move(box, w + 75, 10, Qt::LeftButton); // more moves outside: no loop of their own
    // Repeated moves outside the box must reuse the single timer, not create more.
    EXPECT_EQ(window().findChildren<QTimer*>("AutoScrollTimer").size(), 1);
    const uint32_t rested = doc().FView.ViewStart;
    auto travelled = [&] { return int64_t(doc().FView.ViewStart) - rested; };
    // Only the timer moves the view now; the wait allows up to five seconds for two steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return travelled() >= 2 * step; }, 5000))
        << "scrolling goes on while the mouse rests outside";
    // Each tick shifts by exactly one step, so any distance travelled is a whole number of steps.
    EXPECT_EQ(travelled() % step, 0);
    EXPECT_EQ(doc().FRegion.SelStart, anchor);
    EXPECT_EQ(doc().FRegion.SelEnd, view::dragPosition(w + 75, view::bytesPerPixel(viewLength, w),
                                                       doc().FView.ViewStart, doc().FDataLength, 1))
        << "the selection follows the pointer beyond the view";
    // Back inside: the repeat stops.
    move(box, w - 10, 10, Qt::LeftButton);
    // Moving back inside the box ends auto-scrolling at once, even with the button still held.
    EXPECT_FALSE(window().AutoScrolling());
    EXPECT_FALSE(timer()->isActive());
    // Out on the left, then released outside: the repeat stops with the release.
    move(box, -45, 10, Qt::LeftButton);
    EXPECT_TRUE(timer()->isActive());
    // Releasing outside the box must stop the timer and end the selection in the same event.
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(-45, 10));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(doc().FRegion.Selecting, 0);
    const TWaveViewRecord after = doc().FView;
    // Four timer periods without movement show that no tick is left pending after the release.
    QTest::qWait(4 * WavePointer::kAutoScrollMs);
    EXPECT_EQ(doc().FView.ViewStart, after.ViewStart);
    // The start comes from the release point left of the box, mapped through the view as it stood
    // after release and aligned to a block of one byte.
    EXPECT_EQ(doc().FRegion.SelStart,
              view::alignedPointerPosition(-45, w, {after.ViewStart, after.ViewEnd}, doc().FDataLength, 1))
        << "released left of the box";
    EXPECT_EQ(doc().FRegion.SelEnd, anchor);
    // The selection now reads from the release point to the old anchor, and the anchor is expected
    // at its start.
    EXPECT_EQ(doc().FRegion.SelAnchor, doc().FRegion.SelStart);
    // In the default view format, the label shows the start as a plain number.
    EXPECT_EQ(text("STTSelBegin"), QString::number(doc().FRegion.SelStart));
}

TEST_P(FormMainView, TheRulerDragAutoScrollsOutsideAndNothingDragsWithTheWholeDocumentInView) {
    // Two channels at 16 bits make four bytes a frame: 20000 frames, 80000 bytes, all in view at
    // first.
    open({.rate = 8000, .channels = 2, .bits = 16, .frames = 20000});
    auto* ruler = child("PaintBoxHRuller");
    auto* bar = child("PaintBoxPosition");
    // All in view: neither the ruler nor the overview bar drags, and the ruler does not repeat outside.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(300, 3));
    move(ruler, -200, 3, Qt::LeftButton);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(-200, 3));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 3));
    move(bar, 100, 3, Qt::LeftButton);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 3));
    EXPECT_EQ(doc().FView.ViewStart, 0u);
    EXPECT_EQ(doc().FView.ViewLength, 80000u);
    EXPECT_FALSE(timer()->isActive());
    // Cursor 5 is the idle shape and cursor 8 the ruler-drag shape in WavePointer's set.
    EXPECT_EQ(ruler->cursor().shape(), WavePointer::ScreenCursor(5).shape());

    select(40000, 40000);
    command("MItemViewScale4")->trigger();
    // The view after zooming in, kept to check the drag shift against it and to show that a drag
    // never changes the length.
    const uint32_t start = doc().FView.ViewStart, length = doc().FView.ViewLength;
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(100, 3));
    EXPECT_EQ(ruler->cursor().shape(), WavePointer::ScreenCursor(8).shape());
    move(ruler, ruler->width() + 100, 3, Qt::LeftButton); // right of the ruler: earlier audio, twice as fast
    const int64_t shift =
        view::rulerDragShift(length, 4, 100, ruler->width() + 100, child("PaintBoxWaveShape")->width(), ruler->width());
    ASSERT_LT(shift, 0);
    EXPECT_EQ(doc().FView.ViewStart, start + shift);
    EXPECT_TRUE(timer()->isActive());
    // The timer keeps moving the view past the first shift while the pointer stays outside.
    QTest::qWait(4 * WavePointer::kAutoScrollMs);
    EXPECT_LT(doc().FView.ViewStart, start + shift);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(ruler->width() + 100, 3));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(ruler->cursor().shape(), WavePointer::ScreenCursor(5).shape());
    EXPECT_EQ(doc().FView.ViewLength, length);
    // The middle button on the overview bar does nothing; the right one shows the zoom cursor while it drags.
    const TWaveViewRecord before = doc().FView;
    // A middle click on the overview bar must leave both view edges as they were.
    QTest::mouseClick(bar, Qt::MiddleButton, {}, QPoint(5, 3));
    EXPECT_EQ(doc().FView.ViewStart, before.ViewStart);
    EXPECT_EQ(doc().FView.ViewEnd, before.ViewEnd);
    // A right press near the bar's right end grabs the view's end edge, because the end is nearer
    // to it than the start, and shows zoom cursor 7.
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(bar->width() - 2, 3));
    EXPECT_EQ(bar->cursor().shape(), WavePointer::ScreenCursor(7).shape());
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(bar->width() - 2, 3));
    EXPECT_EQ(bar->cursor().shape(), WavePointer::ScreenCursor(5).shape());
    EXPECT_EQ(doc().FView.ViewStart, before.ViewStart) << "the nearer edge was the end";
    EXPECT_GT(doc().FView.ViewEnd, before.ViewEnd);
}

TEST_P(FormMainView, ADoubleClickSelectsAllAndTheHintShowsThePointersTime) {
    // 8000 frames of 16-bit mono are 16000 bytes, which is what a select-all spans.
    open({.rate = 8000, .channels = 1, .bits = 16, .frames = 8000});
    auto* box = child("PaintBoxWaveShape");
    // A double click selects the whole data and must not leave a selection drag running.
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(doc().FRegion.SelStart, 0u);
    EXPECT_EQ(doc().FRegion.SelEnd, 16000u);
    EXPECT_EQ(doc().FRegion.Selecting, 0);
    // The next press is an ordinary one again.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, 10));
    EXPECT_EQ(doc().FRegion.SelLength, 0u);
    // Not selecting: the hint is the pointer's time, not aligned.
    window().SetViewFormat(1);
    move(box, 1, 10, Qt::NoButton);
    EXPECT_EQ(box->toolTip(), QString::number(view::pointerPosition(1, box->width(), {0, 16000})));
    f.options->DisplayPosition = true; // the hint then shows only while a button is held
    // The hint is cleared first so that an earlier value cannot pass the empty check below.
    box->setToolTip(QString());
    move(box, 3, 10, Qt::NoButton);
    EXPECT_EQ(box->toolTip(), "");
}

TEST_P(FormMainView, TheWheelZoomsFromAnyPartOfTheWindowInWholeNotchesAndIgnoresSidewaysTurns) {
    open({.rate = 8000, .channels = 1, .bits = 8, .frames = 80000});
    auto* list = child<QTreeWidget>("ListViewCueList");
    auto* tabs = child("PgCtrlFileList");
    const uint32_t all = doc().FView.ViewLength;
    // Half a notch (60) alone does nothing; the second half adds up to one notch and halves the
    // view length.
    wheel(list->viewport(), QPoint(5, 5), QPoint(0, 60));
    EXPECT_EQ(doc().FView.ViewLength, all) << "half a notch";
    wheel(list->viewport(), QPoint(5, 5), QPoint(0, 60));
    EXPECT_EQ(doc().FView.ViewLength, all / 2) << "the side pane's list does not take the wheel";
    // A purely horizontal turn over the tabs is ignored.
    wheel(tabs, QPoint(5, 5), QPoint(120, 0));
    EXPECT_EQ(doc().FView.ViewLength, all / 2) << "sideways";
    // A negative delta zooms out, wherever over the window the turn happens.
    wheel(tabs, QPoint(5, 5), QPoint(0, -120));
    EXPECT_GT(doc().FView.ViewLength, all / 2) << "towards the user: out";
    const uint32_t out = doc().FView.ViewLength;
    window().SetInputEnabled(false); // as during a plug-in run
    wheel(child("PaintBoxWaveShape"), QPoint(5, 5), QPoint(0, 120));
    window().SetInputEnabled(true);
    EXPECT_EQ(doc().FView.ViewLength, out) << "no zoom while the window takes no input";
}

TEST_P(FormMainView, TimeFieldsCommitOnceOnEnterOrLeavingAndEscapeNeverReachesAWindowShortcut) {
    open({.rate = 8000, .channels = 2, .bits = 16, .frames = 8000});
    // Commands whose shortcuts clash with keys a line edit needs. They are cleared while a time
    // field is open and must come back afterwards, given here in PortableText form.
    const char* const restored[][2] = {{"MItemEditDelete", "Del"},
                                       {"MItemViewToBegin", "Ctrl+Home"},
                                       {"MItemViewToEnd", "Ctrl+End"},
                                       {"MItemViewPanLeft", "Ctrl+Left"},
                                       {"MItemViewPanRight", "Ctrl+Right"},
                                       {"MItemViewPanUp", "Ctrl+Up"},
                                       {"MItemViewPanDown", "Ctrl+Down"},
                                       {"MItemEditPositionLeft", "Left"},
                                       {"MItemEditPositionRight", "Right"},
                                       {"MItemEditPositionHome", "Home"},
                                       {"MItemEditPositionEnd", "End"},
                                       {"MItemEditSelectLeft", "Shift+Left"},
                                       {"MItemEditSelectRight", "Shift+Right"},
                                       {"MItemEditSelectHome", "Shift+Home"},
                                       {"MItemEditSelectEnd", "Shift+End"}};
    // Checks that editing has ended and that every cleared shortcut is back; the step name tells
    // which way of leaving failed.
    auto expectRestored = [&](const char* step) {
        EXPECT_FALSE(window().EditingTimeField()) << step;
        for (const auto& [name, keys] : restored)
            EXPECT_EQ(command(name)->shortcut().toString(QKeySequence::PortableText), keys) << name << " " << step;
    };
    // A window shortcut on Escape (as Media > Stop may have) must not see the edit's Escape.
    int stops = 0;
    // A window-level action on Escape counts triggers, to catch an edit's Escape leaking out to
    // window shortcuts.
    auto* stop = new QAction(&window());
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    window().addAction(stop);
    QObject::connect(stop, &QAction::triggered, [&] { ++stops; });

    select(400, 800);
    // Clicking a time label opens the line edit of the same name in its place.
    QTest::mouseClick(child<QLabel>("STTSelLength"), Qt::LeftButton);
    auto* edit = child<QLineEdit>("EditSelLength");
    ASSERT_TRUE(window().EditingTimeField());
    for (const auto& [name, keys] : restored) EXPECT_TRUE(command(name)->shortcut().isEmpty()) << name;
    edit->setText("1000");
    QTest::keyClick(edit, Qt::Key_Return);
    // The selection starts at 400, so a length of 1000 puts the end at 400 + 1000 = 1400.
    EXPECT_EQ(doc().FRegion.SelEnd, 1400u) << "a typed length puts the end after the start";
    expectRestored("Enter");

    QTest::mouseClick(child<QLabel>("STTSelBegin"), Qt::LeftButton);
    child<QLineEdit>("EditSelBegin")->setText("4");
    // Escape cancels the edit: the typed 4 is dropped and the counting action never fires.
    QTest::keyClick(child<QLineEdit>("EditSelBegin"), Qt::Key_Escape);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(doc().FRegion.SelStart, 400u) << "cancelled";
    expectRestored("Escape");

    QTest::mouseClick(child<QLabel>("STTSelEnd"), Qt::LeftButton);
    // Text that is not a number is refused. The end stays at 1400, and the edit still closes.
    child<QLineEdit>("EditSelEnd")->setText("zwölf");
    QTest::keyClick(child<QLineEdit>("EditSelEnd"), Qt::Key_Return);
    EXPECT_EQ(doc().FRegion.SelEnd, 1400u) << "bad text changes nothing";
    expectRestored("bad text");

    // Leaving the edit commits (the focus needs an active window); clicking another field first commits the open one,
    // and only it.
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::mouseClick(child<QLabel>("STTViewBegin"), Qt::LeftButton);
    child<QLineEdit>("EditViewBegin")->setText("2002");
    // Opening the view-end field commits the open view-begin field first. The typed 2002 is held
    // to whole 4-byte frames: 2002 / 4 = 500.5, kept at 500 × 4 = 2000.
    QTest::mouseClick(child<QLabel>("STTViewEnd"), Qt::LeftButton);
    EXPECT_EQ(doc().FView.ViewStart, 2000u);
    ASSERT_TRUE(window().EditingTimeField());
    EXPECT_TRUE(child<QLineEdit>("EditViewEnd")->isVisibleTo(&window()));
    EXPECT_FALSE(child<QLineEdit>("EditViewBegin")->isVisibleTo(&window()));
    child<QLineEdit>("EditViewEnd")->setText("12000");
    // Clearing the focus alone commits the typed 12000.
    child<QLineEdit>("EditViewEnd")->clearFocus(); // the focus leaves
    EXPECT_EQ(doc().FView.ViewEnd, 12000u);
    expectRestored("leaving");
    // The length label follows the new edges: 12000 − 2000 = 10000.
    EXPECT_EQ(text("STTViewLength"), "10000");
}

// A typed time past the data, past the 32-bit records or between two frames is held inside the whole frames.
TEST_P(FormMainView, ATypedTimeOutsideTheDataIsHeldInsideIt) {
    open({.rate = 8000, .channels = 1, .bits = 16, .frames = 8000}); // 16000 bytes
    window().SetViewFormat(1);                                       // bytes
    // Each case gives the label to click, the text typed into its edit and the four edges expected
    // afterwards. Every case starts from a selection of 400–800 and a view of 2000–12000.
    const struct {
        const char* field;
        const char* typed;
        uint32_t selStart, selEnd, viewStart, viewEnd;
    } cases[] = {
        {"STTSelEnd", "99999", 400, 16000, 2000, 12000},        {"STTSelLength", "4294967295", 400, 16000, 2000, 12000},
        {"STTSelBegin", "401", 400, 800, 2000, 12000},          {"STTViewEnd", "99999", 400, 800, 2000, 16000},
        {"STTViewLength", "4294967295", 400, 800, 2000, 16000},
    };
    // For example, 99999 typed into the selection end is cut to 16000, the data's end. 4294967295
    // typed as a length also ends at 16000. 401 typed as the start is held to the frame at 400.
    for (const auto& c : cases) {
        select(400, 800);
        // The view is reset each round because earlier cases moved its end.
        window().Manager().ChangeView([](WaveObjectView& v) {
            TWaveViewRecord view;
            v.GetView(view);
            view.ViewStart = 2000;
            view.ViewEnd = 12000;
            view.ViewLength = 10000;
            return v.SetView(view);
        });
        QTest::mouseClick(child<QLabel>(c.field), Qt::LeftButton);
        // Each edit shares its label's name with STT replaced by Edit.
        auto* edit = child<QLineEdit>(QByteArray(c.field).replace("STT", "Edit").constData());
        edit->setText(c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(doc().FRegion.SelStart, c.selStart) << c.field << " " << c.typed;
        EXPECT_EQ(doc().FRegion.SelEnd, c.selEnd) << c.field << " " << c.typed;
        EXPECT_EQ(doc().FView.ViewStart, c.viewStart) << c.field << " " << c.typed;
        EXPECT_EQ(doc().FView.ViewEnd, c.viewEnd) << c.field << " " << c.typed;
    }
}

TEST_P(FormMainView, Choosing38000HzRelabelsAndUndoBringsTheRateBackThroughTheUndoFiles) {
    // 44100 frames of 16-bit stereo are 176400 bytes, exactly one second at 176400 bytes a second.
    open({.rate = 44100, .channels = 2, .bits = 16, .frames = 44100});
    const std::vector<uint8_t> before = bytes();
    // Format 3 shows minutes, seconds and milliseconds.
    window().SetViewFormat(3);
    EXPECT_EQ(text("STTViewLength"), "00:01.000");
    // Adds up the sizes of the files in the temporary folder whose names begin with UD, so growth
    // shows that an undo step was written there.
    auto undoFiles = [&] { // the bytes of the undo store's files
        uintmax_t n = 0;
        for (const auto& e : fs::directory_iterator(f.root() / "tmp"))
            if (e.path().filename().string().rfind("UD", 0) == 0) n += e.file_size();
        return n;
    };
    const uintmax_t filesBefore = undoFiles();
    // A click on status panel 2 pops up the rate menu, whose items are checked by the document's
    // current rate.
    window().StatusPanelClick(2);
    auto* rates = child<QMenu>("PPMFrequency");
    EXPECT_EQ(child<QAction>("PPMFreqItem6")->text(), "38000") << "the item says what it sets";
    EXPECT_TRUE(child<QAction>("PPMFreqItem7")->isChecked());
    EXPECT_FALSE(child<QAction>("PPMFreqItem8")->isChecked());
    // The popup is closed before triggering an item directly, so no menu stays open over the later
    // steps.
    rates->hide();
    child<QAction>("PPMFreqItem6")->trigger();
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 38000u);
    // The relabel keeps the frame size: 38000 × 4 = 152000 bytes a second.
    EXPECT_EQ(doc().FFormat.AvgBytesPerSec, 152000u);
    EXPECT_EQ(doc().FDataLength, 176400) << "the byte length stays";
    EXPECT_EQ(bytes(), before);
    // The same 176400 bytes now play for 176400 / 152000 ≈ 1.1605 seconds, shown as 1.161.
    EXPECT_EQ(text("STTViewLength"), "00:01.161") << "the playing time grows";
    EXPECT_GT(undoFiles(), filesBefore) << "the undo step lies in the undo files";
    window().StatusPanelClick(2);
    rates->hide();
    // Reopening the menu shows the new rate checked.
    EXPECT_TRUE(child<QAction>("PPMFreqItem6")->isChecked());
    command("MItemEditUndo")->trigger();
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 44100u);
    EXPECT_EQ(text("STTViewLength"), "00:01.000");
    command("MItemEditRedo")->trigger();
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 38000u);
    EXPECT_EQ(bytes(), before);

    // Another rate goes to File > Information.
    int information = 0;
    // Item 8 is enabled only together with File > Information, so that command is enabled and
    // counted here.
    command("MItemFileInfo")->setEnabled(true);
    QObject::connect(command("MItemFileInfo"), &QAction::triggered, [&] { ++information; });
    window().StatusPanelClick(2);
    rates->hide();
    ASSERT_TRUE(child<QAction>("PPMFreqItem8")->isEnabled()) << "on with File > Information";
    // Rejects the information dialog as soon as it opens modally, so the trigger returns.
    whenModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }); // the information dialog
    child<QAction>("PPMFreqItem8")->trigger();
    EXPECT_EQ(information, 1);
    // Going to the information command leaves the rate at 38000.
    EXPECT_EQ(doc().FFormat.SamplesPerSec, 38000u);
}

TEST_P(FormMainView, TheSidePaneCollapsesAndComesBackWithItsWidthSaved) {
    open({.rate = 8000, .channels = 1, .bits = 8, .frames = 800});
    auto* button = child<QPushButton>("ButtonMaxWaveShape");
    // The width is saved into the options at once.
    window().SetSidePaneWidth(240);
    EXPECT_EQ(window().SidePaneWidth(), 240);
    EXPECT_EQ(f.options->PageControlMultiFunctionWidth, 240);
    // Collapsing shrinks the pane to one pixel, keeps 240 for the way back, and hands the focus
    // away from the button.
    button->click();
    EXPECT_EQ(window().SidePaneWidth(), 1);
    EXPECT_EQ(button->text(), "|--->");
    EXPECT_EQ(window().SidePaneRestoreWidth, 240);
    EXPECT_EQ(f.options->PageControlMultiFunctionWidth, 1);
    EXPECT_FALSE(button->hasFocus());
    button->click();
    EXPECT_EQ(window().SidePaneWidth(), 240);
    EXPECT_EQ(button->text(), "<---|");
    EXPECT_EQ(f.options->PageControlMultiFunctionWidth, 240);
    // The splitter never takes the pane below one pixel.
    auto* splitter = child<QSplitter>("SplitterMain");
    // The splitter is forced to zero and the move handler called by hand; the handler must keep
    // the pane at one pixel or more.
    splitter->setSizes({0, splitter->width()});
    window().SplitterMainMoved();
    EXPECT_GE(window().SidePaneWidth(), 1);
    EXPECT_GE(f.options->PageControlMultiFunctionWidth, 1);
    // A narrow window still gives status panel 0 its 170 pixels.
    window().resize(400, 600);
    QCoreApplication::processEvents();
    EXPECT_GE(child("StatusPanel0")->width(), 170);
}

// The keys reach their commands through the window's shortcuts; the vertical ruler drags the wave up and down.
TEST_P(FormMainView, KeysMoveTheCursorAndPanAndTheVerticalRulerDragsAndResets) {
    // 80000 frames of 16-bit mono are 160000 bytes, so the cursor at 80000 sits in the middle.
    open({.rate = 8000, .channels = 1, .bits = 16, .frames = 80000});
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* box = child("PaintBoxWaveShape");
    select(80000, 80000);
    command("MItemViewScale4")->trigger(); // ten bytes a pixel from the cursor
    // The step of one key press at this zoom, from the view length, two-byte frames and the box
    // width.
    const int64_t step = view::keyStep(doc().FView.ViewLength, 2, box->width());
    ASSERT_GT(step, 0);
    // The keys go to the window, which reaches the commands only through their restored shortcuts.
    QTest::keyClick(&window(), Qt::Key_Right);
    EXPECT_EQ(doc().FRegion.SelStart, 80000 + step);
    // Shift+Right extends the end from the moved cursor: 80000 + 2 × step.
    QTest::keyClick(&window(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(doc().FRegion.SelEnd, 80000 + 2 * step);
    const uint32_t start = doc().FView.ViewStart;
    QTest::keyClick(&window(), Qt::Key_Left, Qt::ControlModifier); // pan left: later audio
    EXPECT_GT(doc().FView.ViewStart, start);
    QTest::keyClick(&window(), Qt::Key_Home);
    EXPECT_EQ(doc().FRegion.SelStart, 0u);
    EXPECT_EQ(doc().FView.ViewStart, 0u);

    auto* ruler = child("PaintBoxVRuller");
    // Pressed at y 50 and released at y 57, the wave follows by 57 − 50 = 7.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_EQ(ruler->cursor().shape(), WavePointer::ScreenCursor(8).shape());
    move(ruler, 5, 53, Qt::LeftButton);
    move(ruler, 5, 57, Qt::LeftButton);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(5, 57));
    EXPECT_EQ(doc().FView.VerticalOffset, 7) << "the wave follows the pointer";
    EXPECT_EQ(ruler->cursor().shape(), WavePointer::ScreenCursor(5).shape());
    QTest::mouseDClick(ruler, Qt::LeftButton, {}, QPoint(5, 57));
    EXPECT_EQ(doc().FView.VerticalOffset, 0) << "a double click resets";
    // Zooming in and panning change the vertical range, so the zoom-all check below has something
    // to undo.
    command("MItemVerticalZoomIn")->trigger();
    command("MItemViewPanDown")->trigger();
    ASSERT_NE(doc().FView.VerticalRange, 32767.0);
    command("MItemViewVerticalZoomAll")->trigger();
    // Zoom-all restores 32767, the largest 16-bit sample value, and clears the offset.
    EXPECT_EQ(doc().FView.VerticalRange, 32767.0);
    EXPECT_EQ(doc().FView.VerticalOffset, 0);
}

// An odd number of 8-bit mono bytes relabelled as 16-bit stereo leaves a partial last frame: nothing reads, selects
// or moves past the whole frames (the sanitizer build checks every read), and the bytes stay for the way back.
TEST_P(FormMainView, ARelabelLeavingAPartialLastFrameKeepsEveryReaderInsideTheWholeFrames) {
    // 40001 bytes of 8-bit mono, an odd count; the square signal gives the drawing non-flat data.
    open({.rate = 8000, .channels = 1, .bits = 8, .frames = 40001, .signal = "square"});
    const std::vector<uint8_t> before = bytes();
    // Relabelled as 16-bit stereo, each frame takes four bytes: 40000 bytes form 10000 whole
    // frames, and one byte is left over.
    window().findChild<QAction*>("PPMBitRateItem2")->trigger();
    window().findChild<QAction*>("PPMChannelsItem2")->trigger();
    ASSERT_EQ(doc().FFormat.BlockAlign, 4u);
    ASSERT_EQ(doc().FDataLength, 40001);
    const int64_t whole = 40000;
    EXPECT_EQ(doc().FView.ViewEnd, whole) << "show all ends at the whole frames";
    auto* box = child("PaintBoxWaveShape");
    // Checks that both ends lie on four-byte frames and that neither the selection nor the view
    // reaches the partial byte.
    auto inside = [&](const char* step) {
        EXPECT_LE(doc().FRegion.SelEnd, whole) << step;
        EXPECT_LE(doc().FView.ViewEnd, whole) << step;
        EXPECT_EQ(doc().FRegion.SelStart % 4, 0u) << step;
        EXPECT_EQ(doc().FRegion.SelEnd % 4, 0u) << step;
    };
    (void)box->grab(); // the wave drawn over the last frames
    // Pumps events, up to 2000 rounds, until the window reports its summaries current.
    for (int i = 0; i < 2000 && !window().SummariesCurrent(); ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(window().SummariesCurrent());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width(), 10));
    inside("a click at the right edge");
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(box->width() / 2, 10));
    move(box, box->width() + 300, 10, Qt::LeftButton);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 300, 10));
    inside("a drag past the end");
    command("MItemEditPositionEnd")->trigger();
    EXPECT_EQ(doc().FRegion.SelStart, whole);
    // Moving right from the end must stay at the whole frames.
    command("MItemEditPositionRight")->trigger();
    inside("right from the end");
    command("MItemEditSelectAll")->trigger();
    inside("select all");
    command("MItemEditSelectInvert")->trigger();
    // Selects the last two whole frames, 8 bytes.
    select(whole - 8, whole);
    ASSERT_TRUE(command("MItemEditCopy")->isEnabled());
    command("MItemEditCopy")->trigger();
    // The clipboard item describes the relabelled format and the 8 copied bytes.
    EXPECT_EQ(command("MItemClipFormat")->text(), "剪贴板1:8000赫兹,16位,立体声 | 8");
    command("MItemEditPositionHome")->trigger();
    ASSERT_TRUE(command("MItemEditPaste")->isEnabled());
    command("MItemEditPaste")->trigger(); // the editor moves no partial frame: the length stays
    EXPECT_EQ(doc().FDataLength, 40001);
    (void)box->grab();
    // Back to 8-bit mono through the undo steps: every byte is still there.
    command("MItemEditUndo")->trigger();
    // Two undo steps take the document back to one-byte frames, with every byte as it was at the
    // start.
    command("MItemEditUndo")->trigger();
    EXPECT_EQ(doc().FFormat.BlockAlign, 1u);
    EXPECT_EQ(bytes(), before);
    (void)box->grab();
}

// Start-up sets the stored width before the window shows.
TEST(FormMainSidePane, TheStoredWidthTakesBeforeTheWindowShows) {
    // The width is set right after construction, before the window is shown.
    FormMainFixture f;
    f.window->SetSidePaneWidth(240);
    EXPECT_EQ(f.options->PageControlMultiFunctionWidth, 240);
    f.window->resize(900, 600);
    f.window->show();
    QCoreApplication::processEvents();
    // After showing, the splitter shares out its space, so only a width near 240 is required.
    EXPECT_NEAR(f.window->SidePaneWidth(), 240, 60) << "the splitter shares out what it has kept";
}

} // namespace
