#pragma once
// What the plug-in loader reports while it works: the splash screen's progress bar and label hook in here.
// An implementation with widgets processes pending events in setText, so that the splash repaints between
// libraries.

#include <QString>

namespace velmor {

class PlugInLoadProgress {
public:
    virtual ~PlugInLoadProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setText(const QString& text) = 0;
};

} // namespace velmor
