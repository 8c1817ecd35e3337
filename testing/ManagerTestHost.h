#pragma once
// What a test puts around the document manager: a main window that records what the manager asks of it, the count
// of documents open, and readable failure output for texts. Header-only, for tests that link the manager.

#include "TWaveObjectManager.h"
#include "WaveManagerWindow.h"

#include <map>
#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velmor::test {

class RecordingWindow : public WaveManagerWindow {
public:
    std::map<int, QString> tabs; // document number -> caption
    int active = 0;
    int inputOffCount = 0; // times input was switched off
    bool inputEnabled = true;
    int busyDepth = 0;
    int repaints = 0;

    void AddWaveTab(int WaveIndex, const QString& Caption) override { tabs[WaveIndex] = Caption; }
    void RenameWaveTab(int WaveIndex, const QString& Caption) override { tabs[WaveIndex] = Caption; }
    void RemoveWaveTab(int WaveIndex) override { tabs.erase(WaveIndex); }
    void ActivateWaveTab(int WaveIndex, int) override { active = WaveIndex; }
    void Repaint(uint32_t) override { ++repaints; }
    void SetInputEnabled(bool Enabled) override {
        if (!Enabled) ++inputOffCount;
        inputEnabled = Enabled;
    }
    void SetBusyCursor(bool Busy) override { busyDepth += Busy ? 1 : -1; }
    void* ParentWindow() override { return nullptr; }
};

// How many document numbers are in use.
inline int documentCount(const TWaveObjectManager& manager) {
    int n = 0;
    for (int i = 1; i <= kMaxWaves; ++i) n += manager.WaveExists(i);
    return n;
}

} // namespace velmor::test
