/*
 * Runs an effect dialog for one host document. Execute records the document and host callbacks and
 * builds the link and block services. It then either refuses, returns early on unusable input, or
 * loads presets, applies stored values, lets the effect prepare, and runs a hand-made modal loop.
 * A derived dialog's OK handler calls runEffect or runEffectOver, which hide the dialog and set a
 * busy cursor through makeBusy while EffectRun works, and then closes through done. done stores
 * the last-used values and writes the presets file, guarded by closed_ so this happens once per
 * run. updateChannelGroups keeps the channel buttons and their two parameter groups consistent on
 * every show and every newly checked button.
 */
#include "TDialogPublicFilter.h"

#include "LengthChange.h"
#include "PlugInCaptions.h"
#include "ProgramPaths.h"
#include "QtPrompts.h"
#include "ShellOpen.h"
#include "TPresetManagerPro.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>

namespace velmor::filters {

namespace {

// Relative path handed to ProgramPaths::settingsFile; every effect reads its own section of this
// one file, named by identity_.presetSection.
constexpr std::string_view kPresetsFile = "PlugIn/VelmorFilter1.ini";

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TDialogPublicFilter::TDialogPublicFilter(QWidget* parent)
    : QDialog(parent), prompts_(std::make_unique<QtPrompts>(this)) {
    setWindowTitle(QStringLiteral("DialogPublicFilter"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont font = this->font();
    // A pixel size, unlike a point size, does not scale with the screen's DPI, and the child
    // widgets take their font from the dialog.
    font.setPixelSize(12);
    setFont(font);
}

TDialogPublicFilter::~TDialogPublicFilter() = default;

Prompts& TDialogPublicFilter::prompts() const { return *prompts_; }

// Builds the plug-in folder plus QuilletHelp/ plus the context number and .html; context 1301
// gives QuilletHelp/1301.html.
QString TDialogPublicFilter::helpPage(const std::string& programPath, int context) {
    const ProgramPaths paths = ProgramPaths::ofHostProgram(programPath);
    return qs(paths.plugInFolder()) + QStringLiteral("/QuilletHelp/") + QString::number(context) +
           QStringLiteral(".html");
}

int32_t TDialogPublicFilter::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                                     THostServiceProc HostCallback, const std::string& ProgramPath) {
    // Set first so that every early return below reporting FResult reports a cancel.
    FResult = prCancelled;
    if (!Document) return prFailed;
    FDocument = Document;
    FProgramPath = ProgramPath;
    // The link and block services exist before refusal runs, so the refusal box and every later
    // step can reach the host; emplace replaces those of any earlier Execute.
    link_.emplace(*Document, ProgressCallback, HostCallback, Context);
    blocks_.emplace(link_->host(), Document->WaveIndex);
    if (const QString text = refusal(*Document); !text.isEmpty()) {
        // The dialog never shows: the box belongs to the host's window, not to a dialog nobody sees.
        prompts_->setOwner(parentWidget());
        showParameterError(text);
        prompts_->setOwner(this);
        return FResult;
    }
    // An effect that adds data only needs a sound format and region. Any other effect first
    // returns prCancelled silently for an empty document, and selectAllWhenEmpty runs before the
    // description is checked.
    if (addsData_) {
        if (!isSoundFormatAndRegion(*Document)) return prFailed;
    } else {
        if (Document->DataLength == 0) return FResult;
        selectAllWhenEmpty(*Document);
        if (!isSoundDescription(*Document)) return prFailed;
    }
    // Presets are loaded before ApplyDefaults because the effects read their last-used values from
    // the presets box. An empty section skips loading, but the language is still set.
    if (PresetManagerPro) {
        if (!identity_.presetSection.isEmpty()) {
            const ProgramPaths paths = ProgramPaths::ofHostProgram(ProgramPath);
            PresetManagerPro->LoadPresets(qs(paths.settingsFile(kPresetsFile)), identity_.presetSection);
        }
        PresetManagerPro->setLanguage(TPresetManagerPro::Chinese);
    }
    // Stored values come first, then prepare, which may override them for this document
    // (TDlgCompand locks the channel choice for mono), then the modal run.
    ApplyDefaults();
    prepare();
    runModal();
    // Whatever the OK handler's run set, or prCancelled.
    return FResult;
}

int TDialogPublicFilter::runModal() {
    // Not exec(): the OK handler hides the dialog while the effect runs, and hiding would end exec()'s loop.
    closed_ = false;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    // If the dialog was already closed during show(), finished has fired, and entering the loop
    // would wait with nothing left to quit it.
    if (!closed_) loop.exec(QEventLoop::DialogExec);
    // The QDialog close code, not the effect's result, which Execute reads from FResult.
    return QDialog::result();
}

void TDialogPublicFilter::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing: shown again after the effect ran, the progress window keeps what the run left.
    if (!shownOnce_ && resetsProgressOnShow_ && link_) link_->progress().reset();
    shownOnce_ = true;
    // Runs on every show, the re-show after an effect included, so the groups follow the
    // document's channel count.
    updateChannelGroups();
}

void TDialogPublicFilter::done(int r) {
    // The OK handler's own close and a later Cancel, Escape or close box all arrive here, but
    // storing happens once per run.
    if (!closed_) {
        closed_ = true;
        StoreDefaults();
        if (PresetManagerPro) PresetManagerPro->SavePresets();
    }
    // Always passed on, so finished is emitted and runModal's loop quits.
    QDialog::done(r);
}

// Escape and the close box come through reject, so they set prCancelled like the Cancel button.
void TDialogPublicFilter::reject() { ButtonCancelClick(); }

void TDialogPublicFilter::ButtonCancelClick() {
    FResult = prCancelled;
    done(QDialog::Rejected);
}

void TDialogPublicFilter::ButtonHelpClick() { platform::shellOpenFile(helpPage(FProgramPath, identity_.helpContext)); }

void TDialogPublicFilter::makePresetManager(const QRect& at, PresetHandler add, PresetHandler choose) {
    // Parented to the dialog, so Qt deletes it with the dialog; it asks its questions through the
    // dialog's prompts.
    PresetManagerPro = new TPresetManagerPro(*prompts_, this);
    PresetManagerPro->setObjectName(QStringLiteral("PresetManagerPro"));
    PresetManagerPro->setTitle(QStringLiteral("预设(&P)"));
    PresetManagerPro->setGeometry(at);
    PresetManagerPro->setButtonAddOnClick(std::move(add));
    PresetManagerPro->setListBoxOnClick(std::move(choose));
}

void TDialogPublicFilter::makePresetManager(const QRect& at, int count, std::function<QStringList()> values,
                                            std::function<void(const QStringList&)> restore) {
    makePresetManager(
        at,
        [values = std::move(values)](TPresetManagerPro& p) {
            // Each value of the dialog becomes one item of the new preset, in list order.
            for (const QString& v : values()) p.AddNewPresetValue(v);
        },
        [count, restore = std::move(restore)](TPresetManagerPro& p) {
            QStringList chosen;
            // Selected values are numbered from 1: a count of 9 reads items 1 to 9 into chosen[0]
            // to chosen[8].
            for (int i = 1; i <= count; ++i) chosen << p.GetSelectedValue(i);
            restore(chosen);
        });
}

QPushButton* TDialogPublicFilter::makeButtons(const std::array<QString, 3>& names, const std::array<QRect, 3>& places,
                                              std::function<void()> onOk) {
    // Index 0 is OK, 1 Cancel and 2 Help; names and places are read in the same order.
    static const std::array<QString, 3> captions{QStringLiteral("确定"), QStringLiteral("取消"),
                                                 QStringLiteral("帮助")};
    std::array<QPushButton*, 3> buttons{};
    for (size_t i = 0; i < 3; ++i) {
        buttons[i] = new QPushButton(captions[i], this);
        buttons[i]->setObjectName(names[i]);
        buttons[i]->setGeometry(places[i]);
    }
    buttons[0]->setDefault(true);
    setTabOrder(buttons[0], buttons[1]);
    setTabOrder(buttons[1], buttons[2]);
    // The base adds nothing around onOk, so the handler itself must run the effect and close.
    connect(buttons[0], &QPushButton::clicked, this, std::move(onOk));
    connect(buttons[1], &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    return buttons[0];
}

TDialogPublicFilter::ChannelButtons TDialogPublicFilter::makeChannelGroup(const QString& groupName,
                                                                          const QString& title, const QRect& at,
                                                                          const QString& prefix, QPoint firstButton,
                                                                          int buttonWidth, QGroupBox* leftGroup,
                                                                          QGroupBox* rightGroup) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(groupName);
    group->setGeometry(at);
    const std::array<QString, 3> names{QStringLiteral("BothChannel"), QStringLiteral("LeftChannel"),
                                       QStringLiteral("RightChannel")};
    const std::array<QString, 3> captions{QStringLiteral("双声道(&B)"), QStringLiteral("左声道(&L)"),
                                          QStringLiteral("右声道(&R)")};
    std::array<QRadioButton*, 3> buttons{};
    for (size_t i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(captions[i], group);
        buttons[i]->setObjectName(prefix + names[i]);
        // Buttons are 20 pixels high on a 22-pixel pitch: with firstButton at (16, 20) they sit at
        // y 20, 42 and 64.
        buttons[i]->setGeometry(firstButton.x(), firstButton.y() + 22 * int(i), buttonWidth, 20);
    }
    // Checked before binding, so this toggle does not call updateChannelGroups; the first show
    // does that.
    buttons[0]->setChecked(true);
    bindChannelGroup(buttons[0], buttons[1], buttons[2], leftGroup, rightGroup);
    return {buttons[0], buttons[1], buttons[2]};
}

void TDialogPublicFilter::bindChannelGroup(QRadioButton* both, QRadioButton* left, QRadioButton* right,
                                           QGroupBox* leftGroup, QGroupBox* rightGroup) {
    both_ = both;
    left_ = left;
    right_ = right;
    leftGroup_ = leftGroup;
    rightGroup_ = rightGroup;
    // toggled also fires for the button being unchecked; reacting only to on gives one update per
    // change.
    for (QRadioButton* button : {both, left, right}) {
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on) updateChannelGroups();
        });
    }
}

void TDialogPublicFilter::updateChannelGroups() {
    // Does nothing until a channel group is bound.
    if (!both_) return;
    // With no document yet, the document counts as not mono.
    const bool mono = FDocument && FDocument->Format.Channels == 1;
    left_->setEnabled(!mono);
    right_->setEnabled(!mono);
    const ChannelChoice choice = channelChoice();
    if (leftGroup_) leftGroup_->setEnabled(choice != ChannelChoice::Right);
    // With a stereo document and Left checked, the left group is enabled and the right one greyed.
    // A mono document with monoDisablesRightGroup_ keeps the right group grey whatever is checked.
    if (rightGroup_) rightGroup_->setEnabled(choice != ChannelChoice::Left && !(mono && monoDisablesRightGroup_));
}

ChannelChoice TDialogPublicFilter::channelChoice() const {
    // Both is the answer when nothing is bound or neither side button is checked.
    if (left_ && left_->isChecked()) return ChannelChoice::Left;
    if (right_ && right_->isChecked()) return ChannelChoice::Right;
    return ChannelChoice::Both;
}

FrameShape TDialogPublicFilter::frameShape() const {
    // Reads the document, so Execute must have set it.
    return FrameShape{FDocument->Format.Channels, FDocument->Format.BitsPerSample};
}

int32_t TDialogPublicFilter::maxAmplitude() const {
    // Any depth other than 16 bits gives 127; without a document the result is kSampleLimit.
    return FDocument && FDocument->Format.BitsPerSample != 16 ? 127 : kSampleLimit;
}

QStringList TDialogPublicFilter::storedValues(int count) const {
    QStringList stored;
    // Items are numbered from 1, in the order storeValues added them.
    for (int i = 1; i <= count; ++i) stored << PresetManagerPro->GetItemDefaultValue(i);
    return stored;
}

void TDialogPublicFilter::storeValues(const QStringList& values) {
    // The stored list is replaced as a whole, not merged.
    PresetManagerPro->ClearItemDefault();
    for (const QString& v : values) PresetManagerPro->AddItemDefaultValue(v);
    PresetManagerPro->CommitItemDefault();
}

void TDialogPublicFilter::showParameterError(const QString& text) {
    prompts_->message(sdk::kErrorCaption, text, PromptIcon::Error);
}

int32_t TDialogPublicFilter::runEffect(const std::function<WalkOutcome()>& passes, int32_t undoMode) {
    // makeBusy must run before run so that hiding and the busy cursor wrap the passes.
    EffectRun run(*link_, {identity_.undoCaption.toStdString(), identity_.progressCaption.toStdString()}, undoMode);
    makeBusy(run);
    FResult = run.run(passes);
    return FResult;
}

int32_t TDialogPublicFilter::runEffectOver(uint32_t start, uint32_t length,
                                           const std::function<WalkOutcome()>& passes) {
    // No undo mode is passed, so EffectRun's own default applies; the undo range is start and
    // length instead of the selection.
    EffectRun run(*link_, {identity_.undoCaption.toStdString(), identity_.progressCaption.toStdString()});
    makeBusy(run);
    FResult = run.run(start, length, passes);
    return FResult;
}

void TDialogPublicFilter::makeBusy(EffectRun& run) {
    // Called with true before the passes and false after them. setOverrideCursor stacks, so each
    // busy call needs exactly one restore.
    run.setBusy = [this](bool busy) {
        if (busy) {
            hide();
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QGuiApplication::restoreOverrideCursor();
            // Shown again after the run; the OK handler then closes it through done.
            show();
        }
    };
}

} // namespace velmor::filters
