/*
 * Supports codec plug-in tests with three parts. CodecRecordingProgress files progress positions
 * under the current caption and can switch to cancelled on a position. ModalScript checks the
 * active modal widget every 5 ms and answers each new one from a queue of steps. CodecTestHost
 * builds a private plug-in folder with a backend folder of tool links, starts the plug-in manager,
 * and opens, saves and inspects the active wave through it. Steps are queued before the manager
 * call that raises their dialog.
 */
#include "CodecTestHost.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmor::test {

namespace fs = std::filesystem;

void CodecRecordingProgress::SetPosition(int Value) {
    // A position set before any caption is filed under the empty caption.
    const QString caption = captions.empty() ? QString() : captions.back();
    positionsUnder[caption].push_back(Value);
    ++positionsSet;
    // Cancellation needs cancelOnPosition and either no chosen caption or a match; once set it
    // holds until clear.
    if (cancelOnPosition && (cancelUnder.isEmpty() || cancelUnder == caption)) cancelled_ = true;
}

int32_t CodecRecordingProgress::GetState() { return cancelled_ ? psCancelled : psRunning; }

void CodecRecordingProgress::clear() {
    captions.clear();
    positionsUnder.clear();
    positionsSet = 0;
    cancelOnPosition = false;
    cancelUnder.clear();
    cancelled_ = false;
}

ModalScript::ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void ModalScript::press(const char* button) {
    then([name = QString::fromLatin1(button)](QWidget* modal) {
        auto* b = modal->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << "no button " << name.toStdString() << " on " << modal->objectName().toStdString();
        b->click();
    });
}

void ModalScript::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // Each modal is handled once: the one handled last is skipped on later ticks.
    if (!modal || !modal->isVisible() || modal == last_.data()) return;
    last_ = modal;
    // Modals named in passOver are neither recorded nor answered.
    if (std::find(passOver.begin(), passOver.end(), modal->objectName()) != passOver.end()) return;
    seen.push_back(modal->objectName());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxTexts.push_back(box->text());
        // With boxesTakeNoStep, message boxes are accepted at once and the step queue is left
        // alone.
        if (boxesTakeNoStep) {
            box->accept();
            return;
        }
    }
    if (steps_.empty()) {
        // With no step left, a dialog is rejected so an unscripted one cannot block the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
    }
    // The step runs on a later pass of the event loop, and only if the widget still exists then.
    QMetaObject::invokeMethod(
        &timer_,
        [step = std::move(steps_.front()), target = QPointer<QWidget>(modal)] {
            if (target) step(target);
        },
        Qt::QueuedConnection);
    steps_.pop_front();
}

CodecTestHost::CodecTestHost(const std::string& library, const std::string& soName, const std::string& wavIO,
                             const std::vector<std::string>& tools,
                             const std::function<void(const fs::path&)>& furnish) {
    plugIns.addLibrary(library, soName);
    if (!wavIO.empty()) plugIns.addLibrary(wavIO, "WavIO.so");
    // furnish sees the root before the temporary and backend folders are made.
    if (furnish) furnish(root_);
    fs::create_directory(tempFolder());
    fs::permissions(tempFolder(), fs::perms::owner_all);
    fs::create_directory(backend());
    // Each listed tool is a link to its system copy in the backend folder.
    for (const std::string& tool : tools) fs::create_symlink("/usr/bin/" + tool, backend() / tool);
    manager.FTempDir = tempFolder().string();
    manager.FHostExeName = (root_ / "velmor").string();
    manager.FBackupFile = false;
    SetProgressWindow(&progress);
    EXPECT_TRUE(manager.Initialize(plugIns.plugIn().string()));
}

CodecTestHost::~CodecTestHost() {
    manager.Finalize();
    SetProgressWindow(nullptr);
}

void CodecTestHost::fakeTool(const std::string& name, const std::string& script) const {
    const fs::path file = backend() / name;
    // Any earlier link or script of that name is removed first, and the new script is made
    // executable.
    fs::remove(file);
    writeFile(file, "#!/bin/sh\n" + script + "\n");
    fs::permissions(file, fs::perms(0755));
}

bool CodecTestHost::open(const fs::path& file, ModalScript::Step step) {
    // Without a step, the dialog is answered by pressing ButtonDecode.
    if (step)
        modals.then(std::move(step));
    else
        modals.press("ButtonDecode");
    return manager.OpenFile(file.string(), QString());
}

bool CodecTestHost::openWave(const WaveSpec& spec, bool inMemory, const std::string& name) {
    const fs::path wav = path(name);
    makeWave(wav, spec);
    // A 1 MiB threshold keeps a small test wave in memory, and 0 sends it to a data file; the open
    // is checked against that choice.
    manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
    if (!manager.OpenFile(wav.string(), QString())) return false;
    EXPECT_EQ(manager.ActiveWave()->FInMemory, inMemory);
    return manager.ActiveWave()->FInMemory == inMemory;
}

bool CodecTestHost::save(const fs::path& file, const char* button, std::size_t limitBytes) {
    modals.press(button);
    // A limit of 0 means the save runs with no FileSizeLimit in scope.
    if (limitBytes == 0) return manager.SaveFileAs(file.string(), QString());
    FileSizeLimit limit(limitBytes);
    EXPECT_TRUE(limit.active());
    return manager.SaveFileAs(file.string(), QString());
}

std::string CodecTestHost::samples() {
    const TWaveObject& w = *manager.ActiveWave();
    if (w.FInMemory) return w.FData ? std::string(reinterpret_cast<const char*>(w.FData), w.FDataLength) : "";
    // The data file is cut to FDataLength bytes, so extra bytes after the samples are not
    // returned.
    return readFile(w.FDataFileName).substr(0, w.FDataLength);
}

std::vector<std::string> CodecTestHost::lines(int list) {
    std::vector<std::string> out;
    const VTextList* l = manager.ActiveWave()->InfoLists()[list];
    for (int32_t k = 0; k < l->Count; ++k) out.emplace_back(l->get(k));
    return out;
}

const std::vector<CodecTestHost::TagCase>& CodecTestHost::hostileTags() {
    // Each case gives a list index, a name and a value; expectTagLines expects exactly one line,
    // prefix + name + ": " + value, in that list.
    static const std::vector<TagCase> tags = {
        {2, "Title", "中文标题 \"quoted\""},
        {0, "Artist", "$(touch pwned) `id`"},
        {1, "Album", "-leading dash"},
        {6, "Year", "2026"},
        {3, "Track", "07"},
        {8, "Comment", "a=b; c"},
        {10, "Genre", "Progessive Rock"},
    };
    return tags;
}

void CodecTestHost::addHostileTags(const std::string& foreignPrefix) {
    TWaveObject& doc = *manager.ActiveWave();
    const std::vector<TagCase>& tags = hostileTags();
    // The title's prefix goes, the value stays.
    doc.InfoLists()[tags[0].List]->add(foreignPrefix + "Title: " + tags[0].Text);
    // Every other case is added as its bare value.
    for (size_t i = 1; i < tags.size(); ++i) doc.InfoLists()[tags[i].List]->add(tags[i].Text);
}

void CodecTestHost::expectTagLines(const std::string& prefix) {
    for (const TagCase& tag : hostileTags())
        EXPECT_EQ(lines(tag.List), std::vector<std::string>{prefix + tag.Name + ": " + tag.Text});
    // List 4 is not among the seven, so it must stay empty.
    EXPECT_EQ(lines(4), std::vector<std::string>{}) << "lists outside the seven stay empty";
}

} // namespace velmor::test
