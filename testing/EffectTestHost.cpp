/*
 * Builds a private program folder around one effect library from the build, starts the real
 * document manager over it, and opens documents from raw PCM bytes written to numbered files.
 * Effects run through the plug-in manager's slot click, just as a menu item runs them. The first
 * refuseService call wraps the manager's before-process hook, so each run's interface record is
 * copied and its callback sent to filterService. filterService refuses counted services and passes
 * every other one to the host dispatcher. The file ends with helpers for little-endian 16-bit PCM
 * and seeded noise bytes.
 */
#include "EffectTestHost.h"

#include "HostServices.h"
#include "ModalAnswer.h"
#include "TPlugInManager.h"
#include "TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace velmor::test {

namespace fs = std::filesystem;

namespace {

// With VELMOR_BIN_DIR unset the base is empty, so the result is the relative path "PlugIn".
fs::path buildPlugIns() {
    const char* bin = std::getenv("VELMOR_BIN_DIR");
    return fs::path(bin ? bin : "") / "PlugIn";
}

} // namespace

// The temporary folder and program name are placed on the manager before Initialize, so they are
// already there while it loads the plug-in folder.
EffectTestHost::EffectTestHost(const std::string& library, PlugInUI* ui) : folder_("effects") {
    folder_.addLibrary(buildPlugIns() / library);
    fs::create_directory(root() / "tmp");
    manager.FTempDir = (root() / "tmp").string();
    manager.FHostExeName = (root() / "velmor").string();
    EXPECT_TRUE(manager.Initialize(folder_.plugIn().string(), ui));
}

EffectTestHost::~EffectTestHost() { manager.Finalize(); }

std::string EffectTestHost::presetsFile() const { return (folder_.plugIn() / "VelmorFilter1.ini").string(); }

int EffectTestHost::open(const std::vector<uint8_t>& pcm, const TWaveFormatRecord& format, bool inMemory) {
    // Each open writes a new file (input1.pcm, input2.pcm, …), so the file of a document still
    // open is never overwritten.
    const fs::path file = root() / ("input" + std::to_string(++opened_) + ".pcm");
    writeBytes(file, pcm);
    manager.FRawFormat = format;
    // In KB; 0 keeps every document in its temporary file.
    manager.FThresholdOfMemoryOrDisk = inMemory ? 1 << 20 : 0;
    // The answer is queued before OpenFile because the question comes during that call.
    prompts.answer(PromptAnswer::Yes); // open it as headerless PCM
    EXPECT_TRUE(manager.OpenFile(file.string(), QString()));
    // With the 1 GB threshold a test-sized document stays in memory; with 0 it goes to a file.
    // This check catches a mismatch.
    EXPECT_EQ(document().FInMemory, inMemory);
    return manager.GetActiveWave();
}

void EffectTestHost::select(uint32_t start, uint32_t length) {
    // Widening to 64 bits keeps start + length from wrapping: start 0xFFFFFFF0 with length 0x20
    // gives 0x100000010, not 0x10.
    manager.ChangeView([&](WaveObjectView& view) { return view.SetSelection(start, int64_t(start) + length); });
}

void EffectTestHost::close() {
    // Only an unsaved document asks whether to save, so No is queued only then, and it discards
    // the changes.
    if (!document().FSaved) prompts.answer(PromptAnswer::No);
    EXPECT_TRUE(manager.CloseFile());
}

void EffectTestHost::declineUndo(bool decline) {
    // The manager's fields and the undo store's own settings both get the choice: action 0
    // declines, 1 records. The store is updated only if one exists.
    manager.FNoMoreUndoRedoDataSizeWarn = true;
    manager.FNoMoreUndoRedoDataSizeWarnAction = decline ? 0 : 1;
    if (TUndoRedoManager* undo = manager.UndoRedoManager()) {
        UndoWarningSettings settings = undo->WarningSettings();
        settings.NoMoreUndoRedoDataSizeWarn = true;
        settings.NoMoreUndoRedoDataSizeWarnAction = decline ? 0 : 1;
        undo->SetWarningSettings(settings);
    }
}

void EffectTestHost::refuseService(int32_t service, int after) {
    // Each call resets the service's count. Only the first call wraps the hook, and later calls
    // just change the map.
    refused_[service] = after;
    if (wrapped_) return;
    wrapped_ = true;
    TPlugInManager& plugIns = *manager.PlugInManager();
    // The manager fills its record in its hook; the entry then gets a copy that reaches the host through the filter.
    plugIns.SetBeforeProcess(
        [this, original = plugIns.BeforeProcess()](int32_t& cancel, const TPluginInfoRecord& info) {
            if (original) original(cancel, info);
            THostPluginInterfaceRecord* rec = manager.PlugInManager()->ProcessData();
            // Nothing is redirected when an earlier hook cancelled the run or no record was set
            // up.
            if (cancel != 0 || !rec) return;
            // The copy lives in the host, so the pointer given to the plug-in stays valid after
            // the hook returns. Context lets the static filterService find this host.
            filtered_ = *rec;
            filtered_.HostCallback = &EffectTestHost::filterService;
            filtered_.Context = this;
            manager.PlugInManager()->SetProcessData(&filtered_, kInterfaceRecordSize);
        });
}

void EffectTestHost::filterService(void* context, int32_t service, void** data, int32_t* size, int32_t* result) {
    auto* host = static_cast<EffectTestHost*>(context);
    // The count goes down on every call. With after = 2, the first two calls see 2 and 1 and are
    // served, and the third sees 0 and is refused. Counts below zero keep refusing.
    if (auto it = host->refused_.find(service); it != host->refused_.end() && it->second-- <= 0) {
        *result = 1;
        return;
    }
    DispatchHostService(&host->manager, service, data, size, result);
}

int32_t EffectTestHost::run(int ordinal) {
    // The result is read back from the manager after the click, because the click itself returns
    // nothing.
    manager.PlugInManager()->PlugInClick(slotOf(ordinal));
    return manager.LastProcessResult();
}

// This bypasses the manager: a version-2 record over the document's description goes straight to
// the slot's entry. If the slot has no entry, the result is 0 and recordResult is the record's
// zeroed Result.
int32_t EffectTestHost::executeAsOtherVersion(int ordinal, int32_t& recordResult) {
    TWaveObjectInfoAndData description{};
    EXPECT_TRUE(document().Describe(description));
    THostPluginInterfaceRecord rec{};
    rec.Version = 2;
    rec.DataKind = pkWaveObject;
    rec.Data = &description;
    TPlugInSlot slot;
    EXPECT_TRUE(manager.PlugInManager()->GetSlot(slotOf(ordinal), slot));
    int32_t result = 0;
    if (slot.Entry) slot.Entry(pmExecute, &rec, kInterfaceRecordSize, &result);
    recordResult = rec.Result;
    return result;
}

std::vector<uint8_t> EffectTestHost::data() const {
    TWaveObject& wave = document();
    if (wave.FInMemory) return std::vector<uint8_t>(wave.FData, wave.FData + wave.FDataLength);
    // Straight from the data file: what a window still holds unwritten does not count.
    std::vector<uint8_t> out = readBytes(wave.FDataFileName);
    // Resizing to FDataLength cuts off bytes of the file past the document's length, and pads with
    // zeros if the file is shorter.
    out.resize(size_t(wave.FDataLength));
    return out;
}

void EffectTestHost::whenModal(std::function<void(QWidget*)> answer) {
    test::whenModal([this, answer = std::move(answer)](QWidget* modal) {
        // The box text is taken before answer runs, while the box is still open.
        if (const QString text = boxText(modal); !text.isNull()) boxes << text;
        answer(modal);
    });
}

void EffectTestHost::click(QWidget* window, const QString& nameOrText) {
    // The first button whose object name or text matches is clicked, in findChildren order. If
    // none matches, the test fails.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->objectName() == nameOrText || button->text() == nameOrText) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << nameOrText.toStdString();
}

QString EffectTestHost::boxText(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) return box->text();
    return QString();
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Little-endian two's complement: −2 becomes 0xFFFE, stored as FE then FF.
        const auto v = uint16_t(samples[i]);
        out[2 * i] = uint8_t(v & 0xff);
        out[2 * i + 1] = uint8_t(v >> 8);
    }
    return out;
}

std::vector<int16_t> samples16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    // This is the inverse of pcm16. An odd trailing byte is dropped.
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return out;
}

std::vector<uint8_t> noiseBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> out(count);
    // Each byte is the low byte of a 32-bit draw, so one seed always gives the same bytes.
    for (uint8_t& b : out) b = uint8_t(random());
    return out;
}

} // namespace velmor::test
