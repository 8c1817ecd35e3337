#pragma once
// The whole program around its main window for tests and screenshots: a private program folder whose PlugIn folder
// holds the real WavIO.so and Quillet.so (and any codec libraries asked for, with Debian's tools they run linked into
// BACKEND), options loaded from an INI file of that folder, scripted prompts, and the main window started over the
// real document manager. WAV files are made with sox in the folder.

#include "PlugInTestFolder.h"
#include "ScriptedPrompts.h"
#include "SoxMedia.h"
#include "TFormMain.h"
#include "TOptions.h"
#include "TWaveObjectManager.h"

#include <QAction>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmor::test {

class FormMainFixture {
public:
    // created: the window as the program makes it (FormCreate), else only its document manager started. codecs:
    // more libraries of the program's PlugIn folder ("Mirrow.so"); tools: programs of /usr/bin they run.
    explicit FormMainFixture(bool created = false, const std::vector<std::string>& codecs = {},
                             const std::vector<std::string>& tools = {})
        : folder_("mainwin") {
        const std::filesystem::path bin = std::getenv("VELMOR_BIN_DIR") ? std::getenv("VELMOR_BIN_DIR") : "";
        folder_.addLibrary(bin / "PlugIn" / "WavIO.so");
        folder_.addLibrary(bin / "PlugIn" / "Quillet.so");
        for (const std::string& codec : codecs) folder_.addLibrary(bin / "PlugIn" / codec);
        for (const std::string& tool : tools) {
            std::filesystem::create_directories(root() / "BACKEND");
            std::filesystem::create_symlink("/usr/bin/" + tool, root() / "BACKEND" / tool);
        }
        std::filesystem::create_directories(root() / "tmp");
        std::filesystem::create_directories(root() / "Documents");
        TOptionsEnvironment e;
        e.IniFileName = QString::fromStdString((root() / "velmor.ini").string());
        e.PersonalFolder = QString::fromStdString((root() / "Documents").string());
        e.PhysicalMemory = [] { return uint64_t(1) << 32; };
        e.SystemTempPath = [this] { return QString::fromStdString((root() / "tmp").string()); };
        options = std::make_unique<TOptions>(e);
        options->Load();
        options->TempDir = QString::fromStdString((root() / "tmp").string());
        options->EnableUndo = true;
        options->ViewFormat = 1;
        // The shipped default sends File > New to the recording dialog; tests that want that set it again.
        options->DoRecordWhenNewFile = false;
        window = std::make_unique<TFormMain>(prompts, *options);
        window->Manager().FHostExeName = (root() / "velmor").string();
        if (created)
            window->FormCreate(folder_.plugIn().string(), nullptr);
        else
            window->Initialize(folder_.plugIn().string());
    }
    ~FormMainFixture() {
        window.reset();
        options.reset();
    }

    const std::filesystem::path& root() const { return folder_.root(); }
    std::filesystem::path wave(const std::string& name, const WaveSpec& spec) const {
        const std::filesystem::path file = root() / name;
        makeWave(file, spec);
        return file;
    }
    // Opens files through File > Open, the user choosing them in the dialog.
    void open(const std::filesystem::path& file) {
        prompts.answerFiles({QString::fromStdString(file.string())}, 0);
        command("MItemFileOpen")->trigger();
    }
    QAction* command(const QString& name) const { return window->Command(name); }
    // The processing item of the plug-in menu with this caption.
    QAction* effect(const QString& caption) const {
        for (QAction* item : window->findChildren<QAction*>())
            if (item->objectName().startsWith("PlugInMenuItem") && item->text() == caption) return item;
        return nullptr;
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TOptions> options;
    std::unique_ptr<TFormMain> window;

private:
    PlugInTestFolder folder_;
};

} // namespace velmor::test
