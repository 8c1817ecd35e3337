// A new user's first steps in the real main window, offscreen, with the real WavIO.so and Quillet.so and sound going
// to ALSA's file PCM: open a WAV through the dialog, see the wave, select with the mouse, play the selection, cut,
// paste elsewhere, undo, redo, turn the volume down through the effect's dialog, save and open the file again. Every
// step is checked against a model of the bytes worked out here.
#include "AlsaTestConfig.h"
#include "FormMainFixture.h"
#include "ModalAnswer.h"
#include "PaintBox.h"
#include "PlaybackEngine.h"
#include "TestFiles.h"
#include "WaveBackend.h"
#include "WaveRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmor;
using namespace velmor::test;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

wavetest::AlsaTestConfig& Alsa() {
    static wavetest::AlsaTestConfig config = wavetest::InstallAlsaTestConfig();
    return config;
}

bool runUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return done();
}

Bytes splice(const Bytes& a, size_t at, const Bytes& b) {
    Bytes r(a.begin(), a.begin() + at);
    r.insert(r.end(), b.begin(), b.end());
    r.insert(r.end(), a.begin() + at, a.end());
    return r;
}

// What the volume effect does to 16-bit samples at 50 %: the product truncated toward zero.
Bytes halved(Bytes data) {
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const int16_t s = int16_t(data[i] | data[i + 1] << 8);
        const int16_t h = int16_t(std::trunc(s * 0.5L));
        data[i] = uint8_t(h & 0xff);
        data[i + 1] = uint8_t((h >> 8) & 0xff);
    }
    return data;
}

// The dialog's spin edits are the library's own class: reached as a user reaches them, through their line edit.
QLineEdit* spinEdit(QWidget* dialog, const char* name) {
    QWidget* spin = dialog->findChild<QWidget*>(name);
    return spin ? spin->findChild<QLineEdit*>() : nullptr;
}

TEST(FirstSteps, OpenSeeSelectPlayCutPasteUndoRedoVolumeSaveAndReopen) {
    Alsa();
    platform::wave::SetWaveBackend(nullptr);
    const int tap =
        platform::wave::FindWaveDevice(platform::wave::CurrentWaveBackend(), wavetest::AlsaTestConfig::kTapName);
    ASSERT_GE(tap, 0) << "the test tap PCM is listed";
    ScriptedPrompts enginePrompts;
    PlaybackEngine engine(enginePrompts); // outlives every document that plays through it
    FormMainFixture f;
    TFormMain& window = *f.window;
    window.SetPlayEngine(&engine);
    f.options->DeviceNumber = tap;
    window.resize(900, 600);
    window.show();

    // File > Open, the user choosing a sox-made WAV in the dialog.
    const fs::path file = f.wave("first.wav", {.rate = 8000, .channels = 2, .bits = 16, .frames = 8000});
    const Bytes original = readBytes(file);
    f.open(file);
    ASSERT_FALSE(window.Manager().NoActiveWave());
    TWaveObject& doc = *window.Manager().ActiveWave();
    auto data = [&] {
        TWaveObject& d = *window.Manager().ActiveWave();
        return Bytes(d.FData, d.FData + d.FDataLength);
    };
    const Bytes opened = data();
    ASSERT_EQ(opened.size(), 32000u);
    ASSERT_TRUE(std::equal(opened.begin(), opened.end(), original.end() - 32000)) << "the samples of the file";

    // The wave is drawn: blue columns on silver.
    auto* box = window.findChild<PaintBox*>("PaintBoxWaveShape");
    const QImage shot = box->grab().toImage();
    int blue = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y) blue += shot.pixelColor(x, y) == wavecolors::kBlue;
    EXPECT_GT(blue, shot.width()) << "the sine shows";

    // A selection with the mouse: pressed at a quarter, dragged to the middle.
    const int width = box->width();
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(width / 4, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(width / 2, 20), box->mapToGlobal(QPointF(width / 2, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(width / 2, 20));
    const int64_t start = doc.FRegion.SelStart, end = doc.FRegion.SelEnd;
    ASSERT_LT(start, end);
    EXPECT_EQ(start % 4, 0);
    EXPECT_EQ(end % 4, 0);

    // Play: the device gets exactly the selection.
    ASSERT_TRUE(window.Command("MItemMediaPlay")->isEnabled());
    window.Command("MItemMediaPlay")->trigger();
    // The play-state event that refreshes the commands is queued from the playback's threads before they end, and
    // runs on the window's next turn of the event loop, which may come after the threads have gone.
    QAction* stop = window.Command("MItemMediaStop");
    ASSERT_TRUE(runUntil([&] { return !doc.FPlaying && !engine.Busy() && !stop->isEnabled(); }))
        << "Stop is still enabled after the end";
    const Bytes played = readBytes(Alsa().tapFile);
    EXPECT_EQ(played, Bytes(opened.begin() + start, opened.begin() + end));
    EXPECT_TRUE(window.Command("MItemMediaPlay")->isEnabled());

    // Cut, then paste at a cursor put later with a click.
    window.Command("MItemEditCut")->trigger();
    const Bytes clip(opened.begin() + start, opened.begin() + end);
    Bytes model = opened;
    model.erase(model.begin() + start, model.begin() + end);
    EXPECT_EQ(data(), model);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(width * 3 / 4, 20));
    const int64_t cursor = doc.FRegion.SelStart;
    ASSERT_EQ(doc.FRegion.SelLength, 0u);
    window.Command("MItemEditPaste")->trigger();
    const Bytes cut = model;
    model = splice(cut, size_t(cursor), clip);
    EXPECT_EQ(data(), model);
    window.Command("MItemEditUndo")->trigger();
    EXPECT_EQ(data(), cut);
    window.Command("MItemEditRedo")->trigger();
    EXPECT_EQ(data(), model);

    // Volume at 50 % on everything, through its dialog.
    window.Command("MItemEditSelectAll")->trigger();
    QAction* volume = f.effect("调节音量...");
    ASSERT_NE(volume, nullptr);
    bool answered = false;
    whenModal([&](QWidget* dialog) {
        for (const char* name : {"EditPercentLeft", "EditPercentRight"}) {
            QLineEdit* edit = spinEdit(dialog, name);
            ASSERT_NE(edit, nullptr) << name;
            edit->setText("50");
        }
        dialog->findChild<QPushButton*>("ButtonOK")->click();
        answered = true;
    });
    volume->trigger();
    ASSERT_TRUE(runUntil([&] { return answered; }));
    model = halved(model);
    EXPECT_EQ(data(), model);

    // Save over the file, close, open it again.
    window.Command("MItemFileSave")->trigger();
    EXPECT_EQ(window.StatusPanelText(5), "");
    window.Command("MItemFileClose")->trigger();
    ASSERT_TRUE(window.Manager().NoActiveWave());
    f.open(file);
    ASSERT_FALSE(window.Manager().NoActiveWave());
    EXPECT_EQ(data(), model);
    EXPECT_TRUE(f.prompts.allAnswersUsed());
}

} // namespace
