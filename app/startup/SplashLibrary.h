#pragma once
// The optional splash library SPLASH.so beside the program, loaded through the module layer like a plug-in and only
// when it and its folder pass the plug-ins' trust check (nobody but its owner, root or this user, may write them).
// While it is shown, its label and progress bar report the loading of the plug-ins (as a PlugInLoadProgress, which
// lets pending events through between libraries). A missing, untrusted or broken library shows nothing: every call
// then does nothing, and the run goes on. The library is released once, by close() or the destructor.

#include "PlugInLoadProgress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>

class QWidget;

namespace velmor::platform {
struct Module;
}

namespace velmor {

class SplashLibrary : public PlugInLoadProgress {
public:
    static constexpr const char* kFileName = "SPLASH.so";

    SplashLibrary() = default;
    ~SplashLibrary() override;
    SplashLibrary(const SplashLibrary&) = delete;
    SplashLibrary& operator=(const SplashLibrary&) = delete;

    // Loads programFolder/SPLASH.so and shows the splash with "加载..." and an empty bar. False when nothing is shown.
    bool show(const QString& programFolder);
    bool shown() const { return label_ != nullptr; }
    // Closes the splash and releases the library; later calls do nothing.
    void close();

    enum class AboutAnswer { NotShown, Closed, CheckUpdate };
    // The about box of the library (loaded for the call when the splash is gone); NotShown without a library.
    static AboutAnswer showAbout(const QString& programFolder, QWidget* parent);

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void setText(const QString& text) override;

private:
    platform::Module* module_ = nullptr;
    QPointer<QLabel> label_;
    QPointer<QProgressBar> progress_;
};

// The library file when it may be trusted with code, else an empty text.
QString trustedSplashFile(const QString& programFolder);

} // namespace velmor
