#pragma once
// What the codec benchmarks that time the document manager against a tool alone share: a Qt application that answers
// the plug-ins' dialogs at once, a benchmark folder with the plug-in (and its tools) in place, a manager over it, the
// side-by-side runs with their printed lines, and GStreamer reference pipelines. Header-only: each benchmark is one
// program and keeps only its codec's arguments.
//
// Rules: the files go into a fresh folder under VELMOR_BENCH_DIR (default: the system's temporary folder), removed at
// the end; VELMOR_BENCH_MINUTES is the length (default 60), VELMOR_BENCH_REPS the repetitions of the save-and-open
// benchmarks (default 3, at least 1). Within a pair the tool and the manager run on the same data; repeated pairs
// alternate which goes first so that the page cache and the disk are fair to both.

#include "CodecBench.h"
#include "ScriptedPrompts.h"
#include "TWaveObjectManager.h"
#include "TestFolder.h"
#include "WaveFormatRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmor::bench {

// Offscreen unless QT_QPA_PLATFORM says otherwise; a base so that it is set before the application exists.
struct OffscreenByDefault {
    OffscreenByDefault() {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
};

// The benchmark's Qt application: presses the first of the named buttons a modal dialog has, as soon as it shows.
class BenchApplication : OffscreenByDefault {
public:
    BenchApplication(int& argc, char** argv, std::initializer_list<const char*> buttons) : app_(argc, argv) {
        QObject::connect(&answering_, &QTimer::timeout, [names = std::vector<QString>(buttons.begin(), buttons.end())] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            for (const QString& name : names)
                if (auto* b = modal->findChild<QAbstractButton*>(name)) {
                    b->click();
                    return;
                }
        });
        answering_.start(1);
    }

private:
    QApplication app_;
    QTimer answering_;
};

// PlugIn/ with the plug-in under its own name, tmp/ for the documents' data and, when the plug-in runs Debian tools,
// BACKEND/ with links to them.
inline void installPlugIn(const std::filesystem::path& dir, const std::filesystem::path& plugIn, const char* name,
                          const std::vector<std::string>& backend = {}) {
    std::filesystem::create_directories(dir / "PlugIn");
    std::filesystem::create_directories(dir / "tmp");
    if (!backend.empty()) std::filesystem::create_directories(dir / "BACKEND");
    std::filesystem::copy_file(plugIn, dir / "PlugIn" / name);
    for (const std::string& tool : backend) std::filesystem::create_symlink("/usr/bin/" + tool, dir / "BACKEND" / tool);
}

// The document manager as the program runs it over the folder's plug-ins, every document in a temporary file.
struct ManagerRig {
    velmor::ScriptedPrompts prompts;
    velmor::TWaveObjectManager manager{prompts};
    std::filesystem::path dir;

    explicit ManagerRig(const std::filesystem::path& folder) : dir(folder) {
        manager.FTempDir = (dir / "tmp").string();
        manager.FHostExeName = (dir / "velmor").string();
        manager.FThresholdOfMemoryOrDisk = 0;
    }
    bool start() { return manager.Initialize((dir / "PlugIn").string()); }
    // A document of a copy of pcm's samples, the way a recording becomes one.
    bool newDocument(const std::filesystem::path& pcm, const TWaveFormatRecord& format) {
        const std::filesystem::path document = dir / "tmp" / "document.raw";
        std::filesystem::copy_file(pcm, document);
        return manager.NewFromRecording(document.string(), format);
    }
    // What the manager asked or told, for the failure output.
    QString prompted() const { return prompts.texts().join('\n'); }
};

// gst-launch-1.0 -q with the pipeline's elements.
inline std::vector<std::string> gstLaunch(std::initializer_list<std::string> pipeline) {
    std::vector<std::string> argv{"/usr/bin/gst-launch-1.0", "-q"};
    argv.insert(argv.end(), pipeline);
    return argv;
}

inline void reportMedians(const char* what, const char* alone, const std::vector<double>& plugIn,
                          const std::vector<double>& tool) {
    const double a = median(plugIn), b = median(tool);
    std::printf("%s through the manager: %.3f s, %s: %.3f s (medians), ratio %.2f (target <= 1.10)\n", what, a, alone,
                b, a / b);
}

// A codec's save-and-open benchmark: the document saved as saved<extension> and the encoder's own reference file
// opened through the manager, against the encoder and the decoder alone with the plug-in's arguments.
struct SaveOpenCodec {
    struct Tools {
        std::vector<std::string> encode, decode;
    };
    const char* tag;                  // the folder's name
    std::filesystem::path plugIn;     // the built plug-in
    const char* plugInName;           // its name in PlugIn/
    std::vector<std::string> backend; // tools linked into BACKEND/
    const char* extension;
    const char* encoder; // the tools' names in the runs printed
    const char* decoder;
    const char* alone;   // the tools' name in the medians printed
    const char* failure; // printed when a step failed
    // The argument vectors, from the PCM to reference and from reference to decoded.
    std::function<Tools(const TWaveFormatRecord& format, const std::filesystem::path& pcm,
                        const std::filesystem::path& reference, const std::filesystem::path& decoded)>
        arguments;
};

inline bool measureSaveOpen(const SaveOpenCodec& codec, const std::filesystem::path& dir,
                            const std::filesystem::path& pcm, long reps) {
    ManagerRig rig(dir);
    if (!rig.start()) return false;
    const TWaveFormatRecord format = MakeWaveFormat(44100, 2, 16);
    if (!rig.newDocument(pcm, format)) return false;
    const int source = rig.manager.GetActiveWave();
    const std::filesystem::path saved = dir / (std::string("saved") + codec.extension),
                                reference = dir / (std::string("reference") + codec.extension),
                                decoded = dir / "decoded.raw";
    const SaveOpenCodec::Tools tools = codec.arguments(format, pcm, reference, decoded);

    std::vector<double> saves, encodes, opens, decodes;
    // The decoder into a name that does not exist, as the plug-in's decoder writes: rewriting the last run's output
    // from the start would make the file system write it all out at close, a cost the plug-in does not have.
    auto encode = [&] { return timed([&] { return runTool(tools.encode); }); };
    auto freshDecode = [&] {
        std::filesystem::remove(decoded);
        return timed([&] { return runTool(tools.decode); });
    };
    auto save = [&] {
        rig.manager.ActivateWave(source);
        return rig.manager.SaveFileAs(saved.string(), QString());
    };
    // The saved document carries the saved file's name now; the encoder's own file is opened instead. Closing it
    // (and deleting its data file) is not part of the open.
    auto open = [&] { return rig.manager.OpenFile(reference.string(), QString()); };
    auto closeOpened = [&] {
        if (rig.manager.GetActiveWave() != source) rig.manager.CloseFile();
    };
    for (long i = 0; i < reps; ++i) {
        if (i % 2) {
            saves.push_back(timed(save));
            encodes.push_back(encode());
            opens.push_back(timed(open));
            closeOpened();
            decodes.push_back(freshDecode());
        } else {
            encodes.push_back(encode());
            saves.push_back(timed(save));
            decodes.push_back(freshDecode());
            opens.push_back(timed(open));
            closeOpened();
        }
        if (saves.back() < 0 || encodes.back() < 0 || opens.back() < 0 || decodes.back() < 0) {
            std::fprintf(stderr, "save %.3f, %s %.3f, open %.3f, %s %.3f; %s\n", saves.back(), codec.encoder,
                         encodes.back(), opens.back(), codec.decoder, decodes.back(), qPrintable(rig.prompted()));
            return false;
        }
        std::printf("  run %ld: save %.3f s, %s %.3f s; open %.3f s, %s %.3f s\n", i + 1, saves.back(), codec.encoder,
                    encodes.back(), opens.back(), codec.decoder, decodes.back());
    }
    reportMedians("save", codec.alone, saves, encodes);
    reportMedians("open", codec.alone, opens, decodes);
    rig.manager.Finalize();
    return true;
}

inline int runSaveOpenBench(int argc, char** argv, const SaveOpenCodec& codec) {
    BenchApplication app(argc, argv, {"ButtonOK", "ButtonDecode"});
    const auto folder = velmor::test::TestFolder::forBenchmark(codec.tag);
    const std::filesystem::path& dir = folder.path();
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    const long reps = std::max(1L, envNumber("VELMOR_BENCH_REPS", 3));
    installPlugIn(dir, codec.plugIn, codec.plugInName, codec.backend);
    const std::filesystem::path pcm = dir / "hour.raw";
    writePcm(pcm, minutes);
    std::printf("data: %.1f MB of 44.1 kHz 16-bit stereo, %ld repetitions\n",
                double(std::filesystem::file_size(pcm)) / 1e6, reps);
    const bool measured = measureSaveOpen(codec, dir, pcm, reps);
    if (!measured) std::fprintf(stderr, "%s\n", codec.failure);
    return measured ? 0 : 1;
}

// A decoding plug-in's open benchmark: a file opened through the manager (Kestrin beside the program, the dialog
// answered with Decode!, a temporary-file document) against a gst-launch-1.0 pipeline decoding it to raw, once each.
struct OpenCodec {
    const char* tag;              // the folder's name
    std::filesystem::path plugIn; // the built plug-in
    const char* plugInName;       // its name in PlugIn/
    std::filesystem::path kestrin;
    const char* fileName; // the source made
    const char* kind;     // its kind in the source line printed
    const char* failure;  // printed when a step failed
    std::function<bool(const std::filesystem::path& file, long minutes)> make;
    // The reference pipeline from the file into raw.
    std::function<std::vector<std::string>(const std::filesystem::path& file, const std::filesystem::path& raw)>
        reference;
};

inline bool measureOpen(const OpenCodec& codec, const std::filesystem::path& dir, const std::filesystem::path& file) {
    ManagerRig rig(dir);
    if (!rig.start()) return false;
    const std::filesystem::path raw = dir / "reference.raw";
    const std::vector<std::string> gst = codec.reference(file, raw);
    const double tool = timed([&] { return runTool(gst); });
    const double open = timed([&] { return rig.manager.OpenFile(file.string(), QString()); });
    const int64_t bytes = open >= 0 ? rig.manager.ActiveWave()->FDataLength : 0;
    rig.manager.Finalize();
    if (tool < 0 || open < 0) {
        std::fprintf(stderr, "open %.3f s, gst-launch %.3f s; %s\n", open, tool, qPrintable(rig.prompted()));
        return false;
    }
    std::printf("decoded: %.1f MB through the manager, %.1f MB by gst-launch\n", double(bytes) / 1e6,
                double(std::filesystem::file_size(raw)) / 1e6);
    std::printf("open through the manager: %.3f s, gst-launch-1.0: %.3f s, ratio %.3f (target <= 1.1)\n", open, tool,
                open / tool);
    return true;
}

inline int runOpenBench(int argc, char** argv, const OpenCodec& codec) {
    BenchApplication app(argc, argv, {"ButtonDecode"});
    const auto folder = velmor::test::TestFolder::forBenchmark(codec.tag);
    const std::filesystem::path& dir = folder.path();
    const long minutes = envNumber("VELMOR_BENCH_MINUTES", 60);
    installPlugIn(dir, codec.plugIn, codec.plugInName);
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    std::filesystem::copy_file(codec.kestrin, dir / "Kestrin.so");
    const std::filesystem::path file = dir / codec.fileName;
    const bool made = codec.make(file, minutes);
    std::printf("source: %.1f MB of %s, %ld minutes\n", made ? double(std::filesystem::file_size(file)) / 1e6 : 0.0,
                codec.kind, minutes);
    const bool measured = made && measureOpen(codec, dir, file);
    if (!measured) std::fprintf(stderr, "%s\n", codec.failure);
    return measured ? 0 : 1;
}

} // namespace velmor::bench
