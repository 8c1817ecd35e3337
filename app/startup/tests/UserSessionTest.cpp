// A new user's session with the real program on a private Xvfb, driven by xdotool as a person would: a WAV made
// with sox given on the command line, a selection dragged with the mouse, volume from the effect menu with its
// dialog answered, undo, save as FLAC through the real file dialog, close and reopen; sound goes to the private
// PulseAudio. Results are checked from outside (the saved files decoded by flac and read by sox); the screen is kept
// as PNG files in the test's output folder for a look. Skips, with the reason, where Xvfb, xdotool, pulseaudio or
// flac is missing.

#include "GstTesting.h"
#include "PulseTestDaemon.h"
#include "SoxMedia.h"
#include "TestFolder.h"
#include "TestProcess.h"
#include "XvfbSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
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

bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

std::vector<int16_t> samplesOf(const fs::path& wav) {
    const std::string bytes = test::soxSamples(wav);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

class UserSession : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "flac", "sox"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (package " << tool << ")";
        if (!x_.start("1280x1024x24")) GTEST_SKIP() << x_.why().toStdString();
        if (!pulse_.start()) GTEST_SKIP() << pulse_.why();

        const char* out = std::getenv("VELMOR_TEST_OUTPUT_DIR");
        output_ = out ? QString::fromLocal8Bit(out) : QString::fromStdString(folder_.str("shots"));
        QDir(output_).removeRecursively();
        QDir().mkpath(output_);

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
        std::ofstream(folder_ / "bin/velmor.ini") << "[General]\nFirstRun=0\n";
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
        program_.setProcessEnvironment(env);
        program_.setWorkingDirectory(path(""));
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(path("bin/velmor"), arguments);
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    static QString xdotool(const QStringList& arguments) {
        QProcess p;
        p.start(QStandardPaths::findExecutable("xdotool"), arguments);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // The program's visible top-level windows and their titles.
    std::map<QString, QString> windows() const {
        std::map<QString, QString> found;
        const QString ids =
            xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId()), "--name", "."});
        for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) found[id] = xdotool({"getwindowname", id});
        return found;
    }
    // Waits for the main window alone (no dialog over it) with a title holding `part`.
    bool mainWindowAlone(const QString& part = {}) {
        return waitFor([&] {
            const auto found = windows();
            return found.size() == 1 && found.count(main_) && found.at(main_).contains(part);
        });
    }
    // Waits for a window of the program besides the main one (and those in `known`) and gives it the keyboard.
    bool dialogOpens(QString* title = nullptr, QString* window = nullptr, const QStringList& known = {}) {
        QString id;
        const bool open = waitFor([&] {
            for (const auto& [w, name] : windows())
                if (w != main_ && !known.contains(w)) {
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
    // Save As (F12) through the real file dialog: the file type after the name, FLAC chosen by its first letter;
    // the FLAC options that follow are taken as they are.
    void saveAs(const QString& file) {
        xdotool({"windowfocus", "--sync", main_});
        xdotool({"key", "F12"});
        QString fileDialog, options;
        ASSERT_TRUE(dialogOpens(nullptr, &fileDialog)) << "the file dialog opens";
        xdotool({"key", "Tab", "F", "shift+Tab", "ctrl+a"});
        xdotool({"type", "--delay", "20", file});
        xdotool({"key", "Return"});
        ASSERT_TRUE(dialogOpens(nullptr, &options, {fileDialog})) << "the FLAC options open";
        if (!flacOptionsShot_) shoot("flac-options");
        flacOptionsShot_ = true;
        xdotool({"key", "Return"});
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
    xdotool({"key", "alt+p", "Right", "Return"});
    QString title;
    ASSERT_TRUE(dialogOpens(&title)) << "the volume dialog opens";
    EXPECT_EQ(title, "修改音量");
    // Alt+N picks the left channel's percent button; the field after it takes the text, selected.
    xdotool({"key", "alt+n", "Tab"});
    xdotool({"type", "50"});
    shoot("2-volume-dialog");
    xdotool({"key", "Return"});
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
    xdotool({"key", "Return"});
    ASSERT_TRUE(dialogOpens(nullptr, &range, {openDialog})) << "the FLAC range to decode is asked";
    shoot("flac-decode-range");
    xdotool({"key", "Return"});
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
        xdotool({"key", "alt+m", "r"});
        ASSERT_TRUE(dialogOpens(&title)) << "the recording dialog opens";
        EXPECT_EQ(title, "录音");
        const QDir temp(path("home/.cache/velmor/tmp"));
        const QStringList before = temp.entryList(QDir::Files);
        xdotool({"key", "ctrl+F2"});
        xdotool({"key", "ctrl+F3"});
        // The recording's file holds two seconds.
        ASSERT_TRUE(waitFor([&] {
            for (const QFileInfo& f : temp.entryInfoList(QDir::Files))
                if (!before.contains(f.fileName()) && f.size() >= 2 * kRate * 4) return true;
            return false;
        })) << "nothing recorded";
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
