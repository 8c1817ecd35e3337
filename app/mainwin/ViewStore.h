#pragma once
// The active document's view and selection as the main window's pointer, keys and time fields set them: stored
// through the document manager, which normalises them, then repainted. What follows a change on the window's side
// (the time texts, the command states) comes through the refreshes it hands in, so that the pointer and the time
// fields need nothing else of the window.

#include <cstdint>
#include <functional>

namespace velmor {

class TWaveObjectManager;
class WaveObjectView;

class ViewStore {
public:
    struct Refreshes {
        std::function<void(uint32_t parts)> repaint; // the paint boxes of these RepaintPart bits
        std::function<void()> timeFields;
        std::function<void()> commandStates;
    };

    ViewStore(TWaveObjectManager& manager, Refreshes refreshes);

    TWaveObjectManager& manager() const { return manager_; }
    void storeView(int64_t start, int64_t end, uint32_t parts);
    void storeSelection(int64_t start, int64_t end, int64_t anchor, bool selecting);
    // Moves the view by shift bytes, its length kept inside the data, and refreshes the time texts.
    void shiftView(int64_t shift);
    // A view operation of the active document; the time texts follow when it changed something.
    void change(bool (WaveObjectView::*op)());
    // Moves the wave up (negative) or down by pixels.
    void verticalPan(int pixels);
    void repaint(uint32_t parts) const { refreshes_.repaint(parts); }
    void refreshTimeFields() const { refreshes_.timeFields(); }
    void refreshCommandStates() const { refreshes_.commandStates(); }

private:
    TWaveObjectManager& manager_;
    Refreshes refreshes_;
};

} // namespace velmor
