// Statistics through the real program: the values shown for documents in memory and in temporary files, the jumps
// that move the host's cursor and close the window, the RMS window box, the report on the clipboard, and min, max
// and DC offset against sox stats.
#include "EffectTestHost.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velmor;
using namespace velmor::test;

// The ordinal handed to host.run in every test here; each run opens the statistics dialog, and
// closing it ends the run as prCancelled.
constexpr int kStatics = 6;

// The middle of each read-out's object name, which is "Edit" + one of these + "Left" or "Right";
// allTexts keeps this order, so index 5 is MinRMS of the left channel.
const char* const kEdits[] = {"MinSample", "MaxSample", "PeakAmp", "Clipped",
                              "DCOffset",  "MinRMS",    "MaxRMS",  "AverageRMS"};

// A missing edit records a failure that names it and returns null.
QLineEdit* edit(QWidget* d, const QString& name) {
    auto* e = d->findChild<QLineEdit*>(name);
    EXPECT_NE(e, nullptr) << name.toStdString();
    return e;
}
QString text(QWidget* d, const QString& name) { return edit(d, name)->text(); }

// Sixteen texts: the eight left fields in kEdits order, then the eight right ones. Two dialogs can
// then be compared as one list.
QStringList allTexts(QWidget* d) {
    QStringList texts;
    for (const char* side : {"Left", "Right"})
        for (const char* e : kEdits) texts << text(d, QStringLiteral("Edit") + e + side);
    return texts;
}

QPushButton* button(QWidget* d, const char* name) {
    auto* b = d->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Each test gets a fresh host. Tests that open several documents close each one before the next
// open.
class Statistics : public ::testing::Test {
protected:
    EffectTestHost host;
};

TEST_F(Statistics, EdgeValuesAndTheSameValuesFromATemporaryFile) {
    // Three mono 8-bit frames at 8000 Hz, held in memory. The unsigned bytes 128, 255 and 0 read
    // as 0, 127 and -128, so the minimum, maximum and clipped count of 2 come from the two
    // extremes.
    host.open({128, 255, 0}, MakeWaveFormat(8000, 1, 8), true);
    host.whenModal([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), "数据特性");
        EXPECT_EQ(d->findChild<QLabel*>("LBLeftChannel")->text(), "单声道");
        // A mono document leaves the right column disabled.
        EXPECT_FALSE(edit(d, "EditMinSampleRight")->isEnabled());
        EXPECT_EQ(text(d, "EditMinSampleLeft"), "-128");
        EXPECT_EQ(text(d, "EditMaxSampleLeft"), "127");
        EXPECT_EQ(text(d, "EditClippedLeft"), "2");
        EXPECT_EQ(text(d, "EditPeakAmpLeft"), "-5.987dB");
        // Three frames hold no window of 50 ms: the RMS fields stay empty and their jumps disabled.
        EXPECT_EQ(text(d, "EditMinRMSLeft"), "");
        EXPECT_FALSE(button(d, "BtnMaxRMSLeft")->isEnabled());
        EXPECT_TRUE(button(d, "BtnClippedSamplesLeft")->isEnabled());
        // Resizable: close stays top right, the copy button bottom right.
        const QPoint close = button(d, "BtnClose")->pos(), copy = button(d, "ButtonCopyToClipboard")->pos();
        // Growing by 100 by 50 must move close by the width only, and the copy button by both.
        d->resize(d->width() + 100, d->height() + 50);
        // Lets the layout apply the resize before the positions are read.
        QApplication::processEvents();
        EXPECT_EQ(button(d, "BtnClose")->pos(), close + QPoint(100, 0));
        EXPECT_EQ(button(d, "ButtonCopyToClipboard")->pos(), copy + QPoint(100, 50));
        d->close();
    });
    // Closing the dialog leaves nothing to undo.
    EXPECT_EQ(host.run(kStatics), prCancelled);
    EXPECT_FALSE(host.manager.CanUndo());
    host.close();

    // Three windows of a temporary file against memory, the selection starting inside the first.
    const std::vector<uint8_t> data = noiseBytes(size_t(300000) * 4, 21);
    // Indexed by inMemory: [1] comes from memory, [0] from the temporary file.
    QStringList texts[2];
    for (const bool inMemory : {true, false}) {
        // 300000 stereo 16-bit frames of noise, 4 bytes each.
        host.open(data, MakeWaveFormat(44100, 2, 16), inMemory);
        // In bytes: the selection starts at frame 1001 and takes 250000 frames, about 5.7 s at
        // 44100 Hz.
        host.select(4 * 1001, 4 * 250000);
        host.whenModal([&texts, inMemory](QWidget* d) {
            texts[inMemory] = allTexts(d);
            d->close();
        });
        EXPECT_EQ(host.run(kStatics), prCancelled);
        // Reading statistics must not change a byte.
        EXPECT_TRUE(host.data() == data);
        host.close();
    }
    EXPECT_EQ(texts[0], texts[1]);
    // Index 5 is EditMinRMSLeft. With a selection this long it must hold a value, so the equality
    // above also covers the RMS fields.
    EXPECT_NE(texts[0][5], "");
}

TEST_F(Statistics, JumpsMoveTheHostsCursorToAFrameAndClose) {
    // Stereo 16-bit: the right minimum at frame 7 of the selection, a loud window at frames 800..1199.
    std::vector<int16_t> s(2 * 2000, 10);
    // Index 2*f+1 is the right sample of frame f. Here that is frame 107, which is frame 7 of a
    // selection starting at frame 100.
    s[2 * (100 + 7) + 1] = -20000;
    // Left samples of frames 900..1199: 400 frames, which is one 50 ms window at 8000 Hz.
    for (int f = 100 + 800; f < 100 + 1200; ++f) s[2 * f] = 15000;
    struct Case {
        const char* button;
        uint32_t start, length; // bytes
    };
    // Expected selections in bytes, 4 per frame. A sample jump selects its frame with length 0,
    // and the RMS jump selects the whole 1600-byte window. The left maximum 15000 is first reached
    // at frame 900.
    const Case cases[] = {
        {"BtnMinSampleRight", 4 * (100 + 7), 0},
        {"BtnMaxRMSLeft", 4 * (100 + 800), 4 * 400},
        {"BtnMaxSampleLeft", 4 * (100 + 800), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        host.open(pcm16(s), MakeWaveFormat(8000, 2, 16), false);
        // Selects frames 100..1899.
        host.select(4 * 100, 4 * 1800);
        // No close here: the jump closes the dialog itself.
        host.whenModal([&c](QWidget* d) { button(d, c.button)->click(); });
        EXPECT_EQ(host.run(kStatics), prCancelled);
        const TWaveRegionRecord& r = host.document().FRegion;
        EXPECT_EQ(r.SelStart, c.start);
        EXPECT_EQ(r.SelLength, c.length);
        // The jump must keep SelEnd equal to start plus length.
        EXPECT_EQ(r.SelEnd, c.start + c.length);
        host.close();
    }
}

TEST_F(Statistics, TheRmsWindowBoxRefusesOutOfRangeAndRecalculates) {
    // One second of mono 16-bit noise: 8000 frames.
    host.open(noiseBytes(8000 * 2, 3), MakeWaveFormat(8000, 1, 16), true);
    host.whenModal([this](QWidget* d) {
        // The window value is typed into the line edit inside EditRMSWindow.
        QLineEdit* box = d->findChild<QWidget*>("EditRMSWindow")->findChild<QLineEdit*>();
        const QString before = text(d, "EditMaxRMSLeft");
        // 0 and 5001 lie outside 1..5000 ms, and abc is not a number. Each shows a message and
        // leaves the RMS read-outs as they were.
        for (const char* refused : {"0", "5001", "abc"}) {
            box->setText(refused);
            // Queued before the click, so the message box the click opens is answered with OK.
            host.whenModal([](QWidget* message) { EffectTestHost::click(message, "OK"); });
            button(d, "BtnCalculateRMS")->click();
            EXPECT_EQ(text(d, "EditMaxRMSLeft"), before);
        }
        // A 5 ms window is accepted and recomputes without a message.
        box->setText("5");
        button(d, "BtnCalculateRMS")->click();
        EXPECT_NE(text(d, "EditMaxRMSLeft"), before);
        // Recalculating must keep the dialog open.
        EXPECT_TRUE(d->isVisible());
        d->close();
    });
    EXPECT_EQ(host.run(kStatics), prCancelled);
    // The two out-of-range values give the range message and the non-number a different one, in
    // this order.
    EXPECT_EQ(host.boxes, QStringList({"均方根窗口数值只能在1毫秒至5000毫秒之间",
                                       "均方根窗口数值只能在1毫秒至5000毫秒之间", "无效均方根窗口数值"}));
}

TEST_F(Statistics, TheReportOnTheClipboardForMonoAndStereo) {
    for (const uint32_t channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        // The left channel silent, the right (or only) one 128, 255, 0.
        const std::vector<uint8_t> data =
            channels == 1 ? std::vector<uint8_t>{128, 255, 0} : std::vector<uint8_t>{128, 128, 128, 255, 128, 0};
        // Three frames are too short for a 50 ms window, so the report's RMS rows are empty.
        host.open(data, MakeWaveFormat(8000, channels, 8), true);
        host.whenModal([](QWidget* d) {
            // The copy button fills the system clipboard; the dialog stays open until it is closed
            // here.
            button(d, "ButtonCopyToClipboard")->click();
            d->close();
        });
        EXPECT_EQ(host.run(kStatics), prCancelled);
        const QString name = QString::fromStdString(host.document().FFileName);
        // Lines end in CR LF. Labels are padded to a fixed column, and in stereo the left value is
        // padded to a second one. The DC offset matches (0 + 127 - 128) / 3 = -1/3 taken as a
        // percentage of 127, which is -0.262%.
        const QString expected = channels == 1 ? "文件名：" + name +
                                                     "\r\n"
                                                     "                    单声道\r\n"
                                                     "最小样本值          -128\r\n"
                                                     "最大样本值          127\r\n"
                                                     "最大振幅            -5.987dB\r\n"
                                                     "可能溢出的样本数目  2\r\n"
                                                     "直流偏移            -0.262%\r\n"
                                                     "最小均方根功率      \r\n"
                                                     "最大均方根功率      \r\n"
                                                     "平均均方根功率      \r\n"
                                                     "\r\n"
                                                     "RMS窗口宽度         50ms\r\n"
                                               : "文件名：" + name +
                                                     "\r\n"
                                                     "                    左声道                   右声道\r\n"
                                                     "最小样本值          0                        -128\r\n"
                                                     "最大样本值          0                        127\r\n"
                                                     "最大振幅            -48.131dB                -5.987dB\r\n"
                                                     "可能溢出的样本数目  0                        2\r\n"
                                                     "直流偏移            0.000%                   -0.262%\r\n"
                                                     "最小均方根功率                               \r\n"
                                                     "最大均方根功率                               \r\n"
                                                     "平均均方根功率                               \r\n"
                                                     "\r\n"
                                                     "RMS窗口宽度         50ms\r\n";
        // Compared as std::string so that a failure prints both texts.
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected.toStdString());
        host.close();
    }
}

// sox stats on the same raw input: the same minimum, maximum and DC offset (scaled to full scale).
TEST_F(Statistics, MinMaxAndDcOffsetAgreeWithSoxStats) {
    TestFolder folder("sox-stats");
    const auto in = folder / "in.raw";
    // Writes 16000 samples of a 300 Hz sine at volume 0.7 with a 0.03 DC shift, as raw signed
    // 16-bit mono. -D turns dither off.
    ASSERT_TRUE(
        run({"sox", "-V1",     "-D",  "-r", "8000",           "-n",        "-t",    "raw",    "-r",   "8000", "-c",
             "1",   "-b",      "16",  "-e", "signed-integer", in.string(), "synth", "16000s", "sine", "300",  "vol",
             "0.7", "dcshift", "0.03"}));
    const ProcessResult stats = runProcess(
        {"sox", "-t", "raw", "-r", "8000", "-c", "1", "-b", "16", "-e", "signed-integer", in.string(), "-n", "stats"});
    ASSERT_TRUE(stats.ok());
    // sox stats writes its table to standard error.
    const std::string out = stats.errors.toStdString();
    // Reads the number after a key. A missing key records a failure showing the whole output and
    // yields 0.
    auto field = [&out](const std::string& key) {
        const size_t at = out.find(key);
        EXPECT_NE(at, std::string::npos) << key << "\n" << out;
        return at == std::string::npos ? 0.0 : std::stod(out.substr(at + key.size()));
    };
    const double soxMin = field("Min level"), soxMax = field("Max level"), soxDc = field("DC offset");

    // A temporary-file document.
    host.open(readBytes(in), MakeWaveFormat(8000, 1, 16), false);
    QString minText, maxText, dcText;
    host.whenModal([&](QWidget* d) {
        minText = text(d, "EditMinSampleLeft");
        maxText = text(d, "EditMaxSampleLeft");
        dcText = text(d, "EditDCOffsetLeft");
        d->close();
    });
    EXPECT_EQ(host.run(kStatics), prCancelled);
    // Our values are integer samples; divided by 32768 they become the fractions sox prints.
    EXPECT_NEAR(minText.toDouble() / 32768, soxMin, 1e-6) << out;
    EXPECT_NEAR(maxText.toDouble() / 32768, soxMax, 1e-6) << out;
    // Ours is a percentage of 32767, sox's a fraction of 32768; three decimals of a percent.
    dcText.chop(1);
    // For example, a text of "3.000%" becomes 0.03 of 32767, which is about 0.029999 of 32768.
    EXPECT_NEAR(dcText.toDouble() / 100 * 32767 / 32768, soxDc, 1e-5) << out;
    host.close();
}

} // namespace
