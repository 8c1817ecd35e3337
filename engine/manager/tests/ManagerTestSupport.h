#pragma once
// A main window that records what the document manager asks of it.

#include "TWaveObjectManager.h"
#include "WaveManagerWindow.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace managertest {

namespace fs = std::filesystem;

class RecordingWindow : public velmor::WaveManagerWindow {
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
inline int documentCount(const velmor::TWaveObjectManager& manager) {
    int n = 0;
    for (int i = 1; i <= velmor::kMaxWaves; ++i) n += manager.WaveExists(i);
    return n;
}

} // namespace managertest
