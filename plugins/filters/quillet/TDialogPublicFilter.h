#pragma once
// The base of every effect dialog of this library: it keeps what the host handed to the effect, runs the dialog
// modally in a way that survives hiding it while the effect works, and gives each effect the common steps - the
// channel choice, the presets box, the OK template (undo, progress, busy cursor, redo), help, and storing the
// last-used values whenever the dialog closes.
//
// Rules:
// - Execute returns the effect's result: prCancelled until an OK ran an effect; an OK whose check failed shows one
//   box captioned "错误" and closes with prCancelled, nothing recorded. A document without data shows nothing.
//   An unsound document description gives prFailed without showing anything.
// - The dialog closes after its OK handler whatever it did; Escape and the title bar's close box act as Cancel.
//   StoreDefaults and the presets file run once on every close.
// - While the effect runs the dialog is hidden and the cursor busy; both come back on every path.

#include "EffectLink.h"
#include "EffectRun.h"
#include "FrameShape.h"
#include "HostBlocks.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace velmor {
class Prompts;
class QtPrompts;
class TPresetManagerPro;
} // namespace velmor

namespace velmor::filters {

// What names an effect to the user and to the files beside the host.
struct EffectIdentity {
    QString undoCaption;
    QString progressCaption;
    int helpContext = 0;
    QString presetSection; // empty: no presets
};

class TDialogPublicFilter : public QDialog {
    Q_OBJECT
public:
    explicit TDialogPublicFilter(QWidget* parent = nullptr);
    ~TDialogPublicFilter() override;

    int32_t Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                    THostServiceProc HostCallback, const std::string& ProgramPath);

    int32_t result() const { return FResult; }
    const TWaveObjectInfoAndData* document() const { return FDocument; }
    int helpContext() const { return identity_.helpContext; }
    // Every close runs here: the values are stored once. Escape and the close box are Cancel.
    void done(int r) override;
    void reject() override;

    // The page the help button opens for a context, beside the host program.
    static QString helpPage(const std::string& programPath, int context);

protected:
    void setIdentity(EffectIdentity identity) { identity_ = std::move(identity); }
    // Called before the dialog shows, after the presets are loaded and applied: the effect fits its controls to the
    // document.
    virtual void prepare() {}
    // A text when the effect refuses the document before anything shows (even one without data): the text is shown
    // in a box captioned "错误" and Execute returns prCancelled.
    virtual QString refusal(const TWaveObjectInfoAndData&) const { return QString(); }
    virtual void ApplyDefaults() {}
    virtual void StoreDefaults() {}
    // Whether showing the dialog resets the progress window.
    void setResetsProgressOnShow(bool resets) { resetsProgressOnShow_ = resets; }
    // An effect that adds data: shown for a document without data too, its empty selection kept as it is.
    void setAddsData(bool adds) { addsData_ = adds; }

    // The presets box, made by makePresetManager (or by the effect with the prompts below).
    TPresetManagerPro* PresetManagerPro = nullptr;
    Prompts& prompts() const;
    using PresetHandler = std::function<void(TPresetManagerPro&)>;
    // The presets box "预设(&P)" at its place; add gives the dialog's values, choose applies a clicked preset.
    void makePresetManager(const QRect& at, PresetHandler add, PresetHandler choose);
    // The same for values kept as a list: a new preset holds values(), and a clicked one hands its first count values
    // to restore.
    void makePresetManager(const QRect& at, int count, std::function<QStringList()> values,
                           std::function<void(const QStringList&)> restore);
    // OK, Cancel and Help by their object names at their places, in this tab order: OK is the default button and
    // runs onOk, Cancel and Help run the base's handlers. Returns OK.
    QPushButton* makeButtons(const std::array<QString, 3>& names, const std::array<QRect, 3>& places,
                             std::function<void()> onOk);

    struct ChannelButtons {
        QRadioButton* both;
        QRadioButton* left;
        QRadioButton* right;
    };
    // The channel group: a group box named groupName holding the three buttons named prefix + "BothChannel",
    // "LeftChannel" and "RightChannel", the first at firstButton and each 22 pixels lower, "both" checked, bound to
    // the two parameter groups (either may be nil).
    ChannelButtons makeChannelGroup(const QString& groupName, const QString& title, const QRect& at,
                                    const QString& prefix, QPoint firstButton, int buttonWidth, QGroupBox* leftGroup,
                                    QGroupBox* rightGroup);
    // The three channel buttons and the two parameter groups; the base keeps their states as the rules say.
    void bindChannelGroup(QRadioButton* both, QRadioButton* left, QRadioButton* right, QGroupBox* leftGroup,
                          QGroupBox* rightGroup);
    ChannelChoice channelChoice() const;
    // Whether a mono document also greys the right channel's group (else only the left and right buttons).
    void setMonoDisablesRightGroup(bool disables) { monoDisablesRightGroup_ = disables; }
    FrameShape frameShape() const;
    // The largest sample value: 127 for 8-bit data, else 32767 (also before Execute).
    int32_t maxAmplitude() const;

    // A failed check of the OK handler: one box with text, captioned "错误".
    void showParameterError(const QString& text);
    // The OK template around the effect's passes; sets and returns the result.
    int32_t runEffect(const std::function<WalkOutcome()>& passes, int32_t undoMode = umInPlace);
    // The same with the undo and redo items over start, length instead of the selection.
    int32_t runEffectOver(uint32_t start, uint32_t length, const std::function<WalkOutcome()>& passes);
    EffectLink& link() { return *link_; }
    // The host's windows, memory and selection services for the document, from Execute on.
    HostBlocks& blocks() { return *blocks_; }
    // The last-used values: the first count of them as stored, and values stored in their place.
    QStringList storedValues(int count) const;
    void storeValues(const QStringList& values);
    // Ends the OK handler: the dialog closes.
    void closeAfterOk() { done(QDialog::Rejected); }

    void ButtonCancelClick();
    void ButtonHelpClick();

    void showEvent(QShowEvent* event) override;

    int32_t FResult = prCancelled;

private:
    void updateChannelGroups();
    int runModal();
    // The dialog hides and the cursor is busy while the run's passes work.
    void makeBusy(EffectRun& run);

    EffectIdentity identity_;
    std::unique_ptr<QtPrompts> prompts_;
    TWaveObjectInfoAndData* FDocument = nullptr;
    std::string FProgramPath;
    std::optional<EffectLink> link_;
    std::optional<HostBlocks> blocks_;
    bool resetsProgressOnShow_ = true;
    bool addsData_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    bool monoDisablesRightGroup_ = false;
    QRadioButton* both_ = nullptr;
    QRadioButton* left_ = nullptr;
    QRadioButton* right_ = nullptr;
    QGroupBox* leftGroup_ = nullptr;
    QGroupBox* rightGroup_ = nullptr;
};

} // namespace velmor::filters
