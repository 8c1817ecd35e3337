// A new user's session with the real program on a private Xvfb, driven by xdotool as a person would: a WAV made
// with sox given on the command line, a selection dragged with the mouse, volume from the effect menu with its
// dialog answered, undo, save as FLAC through the real file dialog, close and reopen; sound goes to the private
// PulseAudio, where a tone is recorded while the recording dialog's meter is read from the screen's pixels. Results
// are checked from outside (the saved files decoded by flac and read by sox, the meter as the screen shows it); the
// screen is kept as PNG files in the test's output folder for a look. Skips, with the reason, where Xvfb, xdotool,
// pulseaudio or flac is missing.

#include "CalculationDB.h"
#include "GstTesting.h"
#include "PulseTestDaemon.h"
#include "SoxMedia.h"
#include "TPowerMeter.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "XvfbSession.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace velmor;

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100, kFrames = kRate * 3;

using recorddialogtest::waitFor;
using recorddialogtest::xdotool;

std::vector<int16_t> samplesOf(const fs::path& wav) {
    const std::string bytes = test::soxSamples(wav);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// How many pixels of each colour of the level meter's strip an image holds, by the strip row (dB below full scale)
// that has the colour; rows that share a colour count as the highest of them.
std::map<int, int> meterPixels(const QImage& image) {
    std::map<QRgb, int> rowOf;
    for (int row = TPowerMeter::kStripRows - 1; row >= 0; --row) rowOf[TPowerMeter::StripColor(row)] = row;
    std::map<int, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const auto it = rowOf.find(image.pixel(x, y)); it != rowOf.end()) ++count[it->second];
    return count;
}

// The level a meter shows as a user reads it, in dB below full scale: its bars are lit from the bottom up to the
// level, each row in the strip colour of its dB, so the topmost lit row names it. Only what lit up since the dark
// meter of `before` counts (an icon may share a colour). -1 when nothing lit up.
int meterReading(const std::map<int, int>& before, const QImage& now) {
    for (const auto& [row, n] : meterPixels(now)) {
        const auto was = before.find(row);
        if (n - (was == before.end() ? 0 : was->second) >= 6) return row;
    }
    return -1;
}

class UserSession : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "flac", "sox"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (package " << tool << ")";
        const char* out = std::getenv("VELMOR_TEST_OUTPUT_DIR");
        output_ = out ? QString::fromLocal8Bit(out) : QString::fromStdString(folder_.str("shots"));
        // A folder per case, so that one case's pictures do not wipe another's.
        output_ += '/' + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(output_).removeRecursively();
        QDir().mkpath(output_);
        if (!x_.start("1280x1024x24", output_ + "/xvfb.log")) GTEST_SKIP() << x_.why().toStdString();
        if (!pulse_.start()) GTEST_SKIP() << pulse_.why();

        const fs::path built = std::getenv("VELMOR_BIN_DIR") ? std::getenv("VELMOR_BIN_DIR") : "";
        fs::create_directories(folder_ / "bin");
        fs::copy_file(built / "velmor", folder_ / "bin/velmor");
        if (fs::exists(built / "SPLASH.so")) fs::copy_file(built / "SPLASH.so", folder_ / "bin/SPLASH.so");
        if (fs::exists(built / "Kestrin.so")) fs::copy_file(built / "Kestrin.so", folder_ / "bin/Kestrin.so");
        fs::create_directory_symlink(built / "PlugIn", folder_ / "bin/PlugIn");
        fs::create_directory_symlink(built / "BACKEND", folder_ / "bin/BACKEND");
        for (const char* sub : {"home/.config", "home/.cache", "home/.local/share", "run"})
            fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(folder_ / "bin/velmor.ini")
            << "[General]\nFirstRun=0\nInstalled=1\nInstallLocation=" << fs::canonical(folder_ / "bin").string()
            << "\n";
        // Below full scale: at 100 % the right channel must come back unchanged.
        ASSERT_TRUE(test::run({"sox", "-V1", "-r", std::to_string(kRate), "-c", "2", "-n", "-b", "16",
                               folder_.str("source.wav"), "synth", std::to_string(kFrames) + "s", "sine", "440", "sine",
                               "660", "vol", "0.5"}));
    }

    void TearDown() override {
        if (HasFailure() && !output_.isEmpty()) shoot("failure");
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(10000)) program_.kill();
            program_.waitForFinished(5000);
        }
    }

    QString path(const fs::path& name) const { return QString::fromStdString(folder_.str(name)); }

    void start(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // DISPLAY and PULSE_SERVER included
        env.insert("HOME", path("home"));
        env.insert("XDG_CONFIG_HOME", path("home/.config"));
        env.insert("XDG_CACHE_HOME", path("home/.cache"));
        env.insert("XDG_DATA_HOME", path("home/.local/share"));
        env.insert("XDG_RUNTIME_DIR", path("run"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("QT_QPA_PLATFORMTHEME");
        // A Chinese desktop, as the program was made for: the codec dialogs follow the system language.
        env.insert("LANG", "zh_CN.UTF-8");
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(path(""));
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(path("bin/velmor"), arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    // The program's visible top-level windows and their titles.
    std::map<QString, QString> windows() const {
        std::map<QString, QString> found;
        const QString ids =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId()), "--name", "."});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) found[id] = xdotool({"getwindowname", id});
        return found;
    }
    // How many of the program's windows show, menus (which have no name) included.
    int shownWindows() const {
        return int(xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId())})
                       .split('\n', Qt::SkipEmptyParts)
                       .size());
    }
    // A menu takes the keyboard only once it shows, so each key that opens one waits for it before the next key.
    void menuKeys(const QStringList& keys) {
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const int before = shownWindows();
            xdotool({"key", keys[i]});
            if (i + 1 == keys.size()) break;
            ASSERT_TRUE(waitFor([&] { return shownWindows() > before; }))
                << "a menu opens on " << keys[i].toStdString();
        }
    }
    // A key that closes a dialog back to the main window. Right after a window shows, the toolkit may still send keys
    // to the window that had the focus before (it learns of the change late), so the key is pressed again while
    // the dialog stays open.
    bool closeWith(const QString& window, const QString& key) {
        for (int tries = 0; tries < 6; ++tries) {
            xdotool({"key", key});
            if (waitFor([&] { return !windows().count(window); }, 10000)) return true;
            xdotool({"windowfocus", "--sync", window});
        }
        return false;
    }
    // Waits for the main window alone (no dialog over it) with a title holding `part`.
    bool mainWindowAlone(const QString& part = {}) {
        return waitFor([&] {
            const auto found = windows();
            return found.size() == 1 && found.count(main_) && found.at(main_).contains(part);
        });
    }
    // Waits for a window of the program besides the main one (and those in `known`), with `titled` in its title if
    // given (a file name field's completion list is a window too), and gives it the keyboard.
    bool dialogOpens(QString* title = nullptr, QString* window = nullptr, const QStringList& known = {},
                     const QString& titled = {}) {
        QString id;
        const bool open = waitFor([&] {
            for (const auto& [w, name] : windows())
                if (w != main_ && !known.contains(w) && name.contains(titled)) {
                    id = w;
                    if (title) *title = name;
                    return true;
                }
            return false;
        });
        if (open) xdotool({"windowfocus", "--sync", id});
        if (window) *window = id;
        return open;
    }
    void shoot(const QString& name) { EXPECT_TRUE(x_.shoot(output_ + '/' + name + ".png")) << name.toStdString(); }
    // What a window of the program shows now.
    QImage windowImage(const QString& window) const {
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n')) {
            const QString value = line.section('=', 1);
            if (line.startsWith("X=")) x = value.toInt();
            if (line.startsWith("Y=")) y = value.toInt();
            if (line.startsWith("WIDTH=")) w = value.toInt();
            if (line.startsWith("HEIGHT=")) h = value.toInt();
        }
        return w > 0 && h > 0 ? x_.grab().copy(x, y, w, h) : QImage();
    }
    // Save As (F12) through the real file dialog: the file type after the name, FLAC chosen by its first letter;
    // the FLAC options that follow are taken as they are.
    void saveAs(const QString& file) {
        xdotool({"windowfocus", "--sync", main_});
        xdotool({"key", "F12"});
        QString fileDialog, options;
        ASSERT_TRUE(dialogOpens(nullptr, &fileDialog)) << "the file dialog opens";
        xdotool({"key", "Tab", "F", "shift+Tab", "ctrl+a"});
        xdotool({"type", "--delay", "20", file});
        // The first Return may only take the name from the completion list.
        ASSERT_TRUE(closeWith(fileDialog, "Return")) << "the file dialog takes the name";
        ASSERT_TRUE(dialogOpens(nullptr, &options, {fileDialog}, "FLAC")) << "the FLAC options open";
        if (!flacOptionsShot_) shoot("flac-options");
        flacOptionsShot_ = true;
        ASSERT_TRUE(closeWith(options, "Return")) << "the FLAC options take Return";
        ASSERT_TRUE(mainWindowAlone(QFileInfo(file).fileName())) << "the document takes the new name";
    }
    std::vector<int16_t> decoded(const QString& flacFile) {
        const std::string wav = flacFile.toStdString() + ".wav";
        EXPECT_TRUE(test::run({"flac", "-d", "-s", "-f", "-o", wav, flacFile.toStdString()}));
        return samplesOf(wav);
    }

    static void SetUpTestSuite() { test::PrepareGstForTests(); }

    recorddialogtest::XvfbSession x_;
    wavetest::PulseTestDaemon pulse_;
    test::TestFolder folder_{"usersession"};
    QString output_, main_;
    QProcess program_;
    bool flacOptionsShot_ = false;
};

TEST_F(UserSession, SelectVolumeUndoSaveAsFlacAndReopen) {
    const std::vector<int16_t> source = samplesOf(folder_ / "source.wav");
    ASSERT_EQ(source.size(), size_t(kFrames) * 2);
    start({path("source.wav")});
    ASSERT_TRUE(waitFor([&] {
        const auto found = windows();
        if (found.size() != 1 || !found.begin()->second.contains("source.wav")) return false;
        main_ = found.begin()->first;
        return true;
    })) << "the main window shows the file";
    shoot("1-opened");

    // A drag over the middle of the left channel's waveform.
    const QString geometry = xdotool({"getwindowgeometry", "--shell", main_});
    int width = 0, height = 0;
    for (const QString& line : geometry.split('\n')) {
        if (line.startsWith("WIDTH=")) width = line.mid(6).toInt();
        if (line.startsWith("HEIGHT=")) height = line.mid(7).toInt();
    }
    ASSERT_GT(width, 400);
    const QString y = QString::number(height * 45 / 100);
    xdotool({"mousemove", "--window", main_, QString::number(width * 30 / 100), y, "mousedown", "1"});
    xdotool({"mousemove", "--window", main_, QString::number(width * 45 / 100), y});
    xdotool({"mousemove", "--window", main_, QString::number(width * 60 / 100), y, "mouseup", "1"});

    // Effects > power > volume, the left channel to 50 %.
    ASSERT_NO_FATAL_FAILURE(menuKeys({"alt+p", "Right", "Return"}));
    QString title, volume;
    ASSERT_TRUE(dialogOpens(&title, &volume)) << "the volume dialog opens";
    EXPECT_EQ(title, "修改音量");
    // Alt+N picks the left channel's percent button; the field after it takes the text, selected.
    xdotool({"key", "alt+n", "Tab"});
    xdotool({"type", "50"});
    shoot("2-volume-dialog");
    ASSERT_TRUE(closeWith(volume, "Return")) << "the volume dialog takes Return";
    ASSERT_TRUE(mainWindowAlone("未保存")) << "the volume changed the document";
    shoot("3-volume-done");

    const QString halved = path("halved.flac");
    ASSERT_NO_FATAL_FAILURE(saveAs(halved));
    const std::vector<int16_t> h = decoded(halved);
    ASSERT_EQ(h.size(), source.size()) << "the FLAC holds every frame";
    // The changed left samples form one run inside the file, a sizeable part of it, each half of the source's.
    size_t first = h.size(), last = 0;
    for (size_t i = 0; i < h.size(); i += 2)
        if (h[i] != source[i]) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last) << "the volume changed nothing";
    EXPECT_GT(first, 0u);
    EXPECT_LT(last, h.size() - 2);
    EXPECT_GT(last - first, h.size() / 10) << "the selection covers what was dragged over";
    int off = 0;
    for (size_t i = first; i <= last; i += 2)
        if (std::abs(h[i] - source[i] / 2) > 1) ++off;
    int rightChanged = 0;
    for (size_t i = 1; i < h.size(); i += 2)
        if (h[i] != source[i]) ++rightChanged;
    EXPECT_EQ(rightChanged, 0) << "the right channel stays at 100 %";
    EXPECT_EQ(off, 0) << "left samples of the selection not at 50 %, e.g. " << source[(first + last) / 2 & ~1u]
                      << " became " << h[(first + last) / 2 & ~1u];

    xdotool({"key", "ctrl+z"});
    const QString restored = path("restored.flac");
    ASSERT_NO_FATAL_FAILURE(saveAs(restored));
    EXPECT_TRUE(decoded(restored) == source) << "undo brings the source's samples back";
    shoot("4-saved");

    // Close, then open the file again through the open dialog.
    xdotool({"key", "ctrl+F4"});
    ASSERT_TRUE(waitFor([&] {
        const auto found = windows();
        return found.size() == 1 && !found.begin()->second.contains("restored.flac");
    })) << "the document closes";
    xdotool({"key", "ctrl+o"});
    QString openDialog, range;
    ASSERT_TRUE(dialogOpens(nullptr, &openDialog)) << "the open dialog opens";
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", restored});
    ASSERT_TRUE(closeWith(openDialog, "Return")) << "the open dialog takes the name";
    ASSERT_TRUE(dialogOpens(nullptr, &range, {openDialog}, "FLAC")) << "the FLAC range to decode is asked";
    shoot("flac-decode-range");
    ASSERT_TRUE(closeWith(range, "Return")) << "the FLAC range takes Return";
    ASSERT_TRUE(mainWindowAlone("restored.flac")) << "the FLAC file opens again";
    shoot("5-reopened");

    // Two seconds of a tone played into the private server's sink, recorded from its monitor.
    if (QStandardPaths::findExecutable("paplay").isEmpty()) {
        std::cout << "recording not tried: paplay is not installed (package pulseaudio-utils)\n";
    } else {
        test::makeWave(folder_ / "tone.wav", {.rate = kRate, .channels = 2, .frames = kRate * 60});
        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedChannels);
        player.start(QStandardPaths::findExecutable("paplay"), {path("tone.wav")});
        ASSERT_TRUE(player.waitForStarted(10000));
        ASSERT_NO_FATAL_FAILURE(menuKeys({"alt+m", "r"}));
        QString recordWindow;
        ASSERT_TRUE(dialogOpens(&title, &recordWindow)) << "the recording dialog opens";
        EXPECT_EQ(title, "录音");
        // The meter stays dark until the device is opened.
        const std::map<int, int> dark = meterPixels(windowImage(recordWindow));
        const QDir temp(path("home/.cache/velmor/tmp"));
        const QStringList before = temp.entryList(QDir::Files);
        xdotool({"key", "ctrl+F2"});
        xdotool({"key", "ctrl+F3"});
        // The meter shows the tone, loud and steady, as a user sees it in the dialog.
        int meter = -1;
        EXPECT_TRUE(waitFor([&] {
            meter = meterReading(dark, windowImage(recordWindow));
            return meter >= 0 && meter <= 20;
        })) << "the meter shows the tone; it reads "
            << meter << " dB";
        shoot("6-meter");
        // The recording's file holds two seconds; the meter is read meanwhile.
        std::vector<int> readings;
        ASSERT_TRUE(waitFor([&] {
            if (const int reading = meterReading(dark, windowImage(recordWindow)); reading >= 0)
                readings.push_back(reading);
            for (const QFileInfo& f : temp.entryInfoList(QDir::Files))
                if (!before.contains(f.fileName()) && f.size() >= 2 * kRate * 4) return true;
            return false;
        })) << "nothing recorded";
        ASSERT_FALSE(readings.empty()) << "the meter stayed dark while recording";
        // The loudest reading: between two redraws the bar only falls, and on a busy machine the dialog redraws
        // seldom, so the quieter readings tell of the load. A meter that misreads the device misses with all of them.
        meter = *std::min_element(readings.begin(), readings.end());
        shoot("6-recording");
        xdotool({"key", "ctrl+F5"});
        // Closing waits for the stop to finish.
        ASSERT_TRUE(waitFor([&] {
            if (windows().size() == 1) return true;
            xdotool({"key", "Escape"});
            return false;
        })) << "the recording dialog closes";
        player.kill();
        player.waitForFinished(5000);
        ASSERT_TRUE(mainWindowAlone("未命名")) << "the recording is a new document";
        shoot("7-recorded");
        const QString recorded = path("recorded.flac");
        ASSERT_NO_FATAL_FAILURE(saveAs(recorded));
        const std::vector<int16_t> r = decoded(recorded);
        EXPECT_GE(r.size(), size_t(2 * kRate) * 2) << "two seconds of two channels";
        int peak = 0;
        for (const int16_t v : r) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 16000) << "the tone is in the recording";
        // The meter read what was recorded: its loudest reading lies near its formula over the recording (the root of
        // the mean square against 65535, the louder channel). Near, not at: a reading averages a few single samples of
        // the tone, so what the screen shows wanders by several dB; a meter that misreads the device sat 50 dB off.
        long double squares[2] = {0, 0};
        for (size_t i = 0; i < r.size(); ++i) squares[i % 2] += (long double)r[i] * r[i];
        const long double rms = std::sqrt(std::max(squares[0], squares[1]) / (long double)(r.size() / 2));
        const double expected = -double(CalculateDB(rms, 65535));
        std::cout << "meter " << meter << " dB (loudest of " << readings.size() << " readings), recording " << expected
                  << " dB\n";
        EXPECT_NEAR(meter, expected, 8) << "the meter read " << meter << " dB (loudest of " << readings.size()
                                        << "), the recording's level is " << expected << " dB";
    }

    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitCode(), 0);
}

// A video named at the start: the extraction dialog comes, Decode! takes its sound as the document.
TEST_F(UserSession, AVideoNamedAtTheStartOpensWithItsSound) {
    if (const auto missing = test::MissingGstElements({"jpegenc", "avimux", "lamemp3enc"}); !missing.empty())
        GTEST_SKIP() << missing.front() << " is missing (gstreamer1.0-plugins-good)";
    ASSERT_TRUE(test::GstLaunch({"videotestsrc",
                                 "num-buffers=75",
                                 "!",
                                 "video/x-raw,width=160,height=120,framerate=25/1",
                                 "!",
                                 "jpegenc",
                                 "!",
                                 "avimux",
                                 "name=m",
                                 "!",
                                 "filesink",
                                 "location=" + folder_.str("clip.avi"),
                                 "audiotestsrc",
                                 "num-buffers=129",
                                 "!",
                                 "audio/x-raw,rate=44100,channels=2",
                                 "!",
                                 "lamemp3enc",
                                 "!",
                                 "m."}));
    start({path("clip.avi")});
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& [id, name] : windows())
            if (name == "Audio Extractor" || name == "通用音频解码器") dialog = id;
        return !dialog.isEmpty();
    })) << "the extraction dialog opens";
    xdotool({"windowfocus", "--sync", dialog});
    shoot("video-1-extractor");
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] {
        const auto found = windows();
        return found.size() == 1 && found.begin()->second.contains("clip.avi");
    })) << "the sound of the video is the document";
    shoot("video-2-opened");
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(15000));
}

} // namespace
