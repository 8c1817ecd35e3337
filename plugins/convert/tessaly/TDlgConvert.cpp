/*
 * A dialog that collects a target rate, a resampling kernel and its quality, mono or stereo output
 * with optional left/right mixing, and 8- or 16-bit samples with optional dither. It checks these
 * values into a ConvertSettings and runs a ConvertPipeline on the host document. Execute fills the
 * kernel list, loads the presets and the last-used values, then shows the dialog application-modal
 * in a local event loop and returns Status: 2 when the dialog is cancelled or there is nothing to
 * convert, otherwise the run's result. values() and applyValues() share one thirteen-field order,
 * which is used both for presets and for the last-used record.
 */
#include "TDlgConvert.h"

#include "PlugInCaptions.h"
#include "ProgramPaths.h"
#include "QtPrompts.h"
#include "ShellOpen.h"
#include "TFrequencyConvertKernel.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"
#include "TypedRate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmor::convert {

namespace {

// Passed to ProgramPaths::settingsFile to locate the presets store, under the "Convert" section.
constexpr std::string_view kPresetsFile = "PlugIn/VelmorConvert.ini";
// Becomes the help page name, giving <plug-in folder>/TessalyHelp/1001.html.
constexpr int kHelpContext = 1001;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A whole number in the text, or nothing.
std::optional<long long> wholeNumber(const QString& text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

// The text a user typed into a spin edit, before the control rewrites it from its position.
QString typed(TTrackBarSpinEdit* e) {
    auto* edit = e->findChild<QLineEdit*>();
    return edit ? edit->text() : e->Text();
}

// Whole numbers only (precision 0). The default position equals the starting one, so resetting the
// control returns to it.
TTrackBarSpinEdit* spinEdit(QWidget* parent, const char* name, int min, int max, int position) {
    auto* e = new TTrackBarSpinEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPrecision(0);
    e->setMin(min);
    e->setMax(max);
    e->setPosition(position);
    e->setDefaultPosition(position);
    e->setFixedSize(90, 24);
    return e;
}

// Only WindowText changes. Un-greying takes the application palette's colour, not whatever the
// widget had before.
void setGrey(QWidget* w, bool grey) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, grey ? QColor(Qt::gray) : QGuiApplication::palette().color(QPalette::WindowText));
    w->setPalette(p);
}

} // namespace

// prompts_ is created in the initialiser list, before build(), because build() hands *prompts_ to
// the preset manager.
TDlgConvert::TDlgConvert(QWidget* parent) : QDialog(parent), prompts_(std::make_unique<QtPrompts>(this)) {
    setObjectName(QStringLiteral("DlgConvert"));
    setWindowTitle(QStringLiteral("转换格式"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    // Not a literal: Qt's font cache keeps the family name after this library is unloaded.
    f.setFamily(QString::fromUtf8("宋体"));
    f.setPixelSize(12);
    setFont(f);
    build();
}

TDlgConvert::~TDlgConvert() = default;

void TDlgConvert::build() {
    // Widgets are stored in members that the handlers read later. All signal connections are made
    // at the end of build(), after every widget exists.
    auto* top = new QGridLayout(this);
    // Rate and method.
    auto* rate = new QGroupBox(this);
    auto* rl = new QGridLayout(rate);
    EditFrequency = new QLineEdit(QStringLiteral("44100"), rate);
    EditFrequency->setObjectName(QStringLiteral("EditFrequency"));
    rl->addWidget(EditFrequency, 0, 0);
    auto* hz = new QLabel(QStringLiteral("&Hz"), rate);
    hz->setBuddy(EditFrequency);
    rl->addWidget(hz, 0, 1);
    LstBoxFrequency = new QListWidget(rate);
    LstBoxFrequency->setObjectName(QStringLiteral("LstBoxFrequency"));
    // The list only feeds EditFrequency through LstBoxFrequencyClick. The edit's text is what
    // checkValues validates.
    for (const int32_t rate : kRateChoices) LstBoxFrequency->addItem(QString::number(rate));
    rl->addWidget(LstBoxFrequency, 1, 0, 1, 2);
    auto* methodLabel = new QLabel(QStringLiteral("转换方式(&A):"), rate);
    rl->addWidget(methodLabel, 0, 2);
    ComboBoxAlgorithmn = new QComboBox(rate);
    methodLabel->setBuddy(ComboBoxAlgorithmn);
    ComboBoxAlgorithmn->setObjectName(QStringLiteral("ComboBoxAlgorithmn"));
    rl->addWidget(ComboBoxAlgorithmn, 0, 3);
    auto* qualityLabel = new QLabel(QStringLiteral("转换质量(&Q):"), rate);
    rl->addWidget(qualityLabel, 1, 2, Qt::AlignTop);
    // This 0..99 range is provisional: Execute calls ComboBoxAlgorithmnChange, which replaces it
    // with the selected kernel's range.
    TrackBarSpinEditQuality = spinEdit(rate, "TrackBarSpinEditQuality", 0, 99, 10);
    qualityLabel->setBuddy(TrackBarSpinEditQuality);
    rl->addWidget(TrackBarSpinEditQuality, 1, 3, Qt::AlignTop);
    auto* hint = new QLabel(QStringLiteral("转换质量数值越高，转换后的质量就越好，但转换速度就越慢。"), rate);
    hint->setWordWrap(true);
    rl->addWidget(hint, 2, 2, 1, 2);
    top->addWidget(rate, 0, 0, 1, 2);

    // Channels and mixing.
    auto* channels = new QGroupBox(this);
    auto* cl = new QGridLayout(channels);
    RdoBtnMono = new QRadioButton(QStringLiteral("单声道(&M)"), channels);
    RdoBtnMono->setObjectName(QStringLiteral("RdoBtnMono"));
    RdoBtnStereo = new QRadioButton(QStringLiteral("双声道(&S)"), channels);
    RdoBtnStereo->setObjectName(QStringLiteral("RdoBtnStereo"));
    RdoBtnStereo->setChecked(true);
    cl->addWidget(RdoBtnMono, 0, 0);
    cl->addWidget(RdoBtnStereo, 0, 1);
    // Builds one output-channel group: a mix check box and two spin edits limited to -200..200
    // percent. The four labels go into the caller's array so setMixGroup can grey them later. The
    // check box and spin edits are returned through the reference parameters.
    auto mixGroup = [&](const char* groupName, const QString& caption, const char* checkName, const QString& check,
                        const char* leftName, const char* rightName, QLabel* labels[4], QCheckBox*& box,
                        TTrackBarSpinEdit*& left, TTrackBarSpinEdit*& right) {
        auto* g = new QGroupBox(caption, channels);
        g->setObjectName(QString::fromLatin1(groupName));
        auto* gl = new QGridLayout(g);
        box = new QCheckBox(check, g);
        box->setObjectName(QString::fromLatin1(checkName));
        gl->addWidget(box, 0, 0, 1, 3);
        left = spinEdit(g, leftName, -200, 200, 0);
        right = spinEdit(g, rightName, -200, 200, 0);
        labels[0] = new QLabel(QStringLiteral("混合左(&L):"), g);
        labels[1] = new QLabel(QStringLiteral("%(-200% - 200%)"), g);
        labels[2] = new QLabel(QStringLiteral("混合右(&R):"), g);
        labels[3] = new QLabel(QStringLiteral("%(-200% - 200%)"), g);
        labels[0]->setBuddy(left);
        labels[2]->setBuddy(right);
        gl->addWidget(labels[0], 1, 0);
        gl->addWidget(left, 1, 1);
        gl->addWidget(labels[1], 1, 2);
        gl->addWidget(labels[2], 2, 0);
        gl->addWidget(right, 2, 1);
        gl->addWidget(labels[3], 2, 2);
        return g;
    };
    GrpBoxNewLeft =
        mixGroup("GrpBoxNewLeft", QStringLiteral("新的左声道(&L)："), "ChkBoxNewLeftNeedMix",
                 QStringLiteral("混合生成(&M)"), "TrackBarSpinEditNewLeftMixLeft", "TrackBarSpinEditNewLeftMixRight",
                 leftLabels_, ChkBoxNewLeftNeedMix, TrackBarSpinEditNewLeftMixLeft, TrackBarSpinEditNewLeftMixRight);
    GrpBoxNewRight = mixGroup("GrpBoxNewRight", QStringLiteral("新的右声道(&R)："), "ChkBoxNewRightNeedMix",
                              QStringLiteral("混合生成(&N)"), "TrackBarSpinEditNewRightMixLeft",
                              "TrackBarSpinEditNewRightMixRight", rightLabels_, ChkBoxNewRightNeedMix,
                              TrackBarSpinEditNewRightMixLeft, TrackBarSpinEditNewRightMixRight);
    cl->addWidget(GrpBoxNewLeft, 1, 0);
    cl->addWidget(GrpBoxNewRight, 1, 1);
    top->addWidget(channels, 1, 0, 1, 2);

    // Sample size and dither.
    auto* bits = new QGroupBox(this);
    auto* bl = new QGridLayout(bits);
    RdoBtn8Bit = new QRadioButton(QStringLiteral("&8位"), bits);
    RdoBtn8Bit->setObjectName(QStringLiteral("RdoBtn8Bit"));
    RdoBtn16Bit = new QRadioButton(QStringLiteral("1&6位"), bits);
    RdoBtn16Bit->setObjectName(QStringLiteral("RdoBtn16Bit"));
    RdoBtn16Bit->setChecked(true);
    ChkBoxEnableDither = new QCheckBox(QStringLiteral("使用抖动(&Dither)"), bits);
    ChkBoxEnableDither->setObjectName(QStringLiteral("ChkBoxEnableDither"));
    RadioGroupDitherLevel = new QGroupBox(QStringLiteral("抖动强度"), bits);
    RadioGroupDitherLevel->setObjectName(QStringLiteral("RadioGroupDitherLevel"));
    auto* dl = new QHBoxLayout(RadioGroupDitherLevel);
    // Button ids 0..3 are the dither levels. checkedId() gives -1 when no button is checked, which
    // values() stores as is.
    ditherLevels_ = new QButtonGroup(this);
    const char* levels[] = {"微", "弱", "中", "强"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(levels[i]), RadioGroupDitherLevel);
        b->setObjectName(QStringLiteral("RadioGroupDitherLevel%1").arg(i));
        ditherLevels_->addButton(b, i);
        dl->addWidget(b);
    }
    ditherLevels_->button(0)->setChecked(true);
    bl->addWidget(RdoBtn8Bit, 0, 0);
    bl->addWidget(RdoBtn16Bit, 0, 1);
    bl->addWidget(ChkBoxEnableDither, 1, 0, 1, 2);
    bl->addWidget(RadioGroupDitherLevel, 2, 0, 1, 2);
    top->addWidget(bits, 2, 0);

    // The preset manager asks its questions through the same prompts_ as the dialog's own errors.
    PresetManagerPro = new TPresetManagerPro(*prompts_, this);
    PresetManagerPro->setObjectName(QStringLiteral("PresetManagerPro"));
    PresetManagerPro->setTitle(QStringLiteral("预选(&P)"));
    top->addWidget(PresetManagerPro, 2, 1);

    auto* format = new QHBoxLayout;
    format->addWidget(new QLabel(QStringLiteral("原始格式:"), this));
    SttTextOriginalFormat = new QLabel(this);
    SttTextOriginalFormat->setObjectName(QStringLiteral("SttTextOriginalFormat"));
    format->addWidget(SttTextOriginalFormat, 1);
    top->addLayout(format, 3, 0, 1, 2);
    auto* note = new QLabel(QStringLiteral("关于音质设置与保存文件类型之间的关系请参考帮助内容。"), this);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    top->addWidget(note, 4, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    auto* ok = button("BtnOK", QStringLiteral("开始转换"));
    ok->setDefault(true);
    auto* cancel = button("BtnCancel", QStringLiteral("取消"));
    auto* help = button("BtnHelp", QStringLiteral("帮助"));
    top->addLayout(buttons, 5, 0, 1, 2);

    connect(ok, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(LstBoxFrequency, &QListWidget::itemClicked, this, [this] { LstBoxFrequencyClick(); });
    // activated fires only on user choice, not on setCurrentIndex. That is why Execute and
    // applyValues call ComboBoxAlgorithmnChange themselves after changing the index.
    connect(ComboBoxAlgorithmn, &QComboBox::activated, this, [this] { ComboBoxAlgorithmnChange(); });
    connect(RdoBtnMono, &QRadioButton::clicked, this, [this] { RdoBtnMonoClick(); });
    connect(RdoBtnStereo, &QRadioButton::clicked, this, [this] { RdoBtnStereoClick(); });
    connect(RdoBtn8Bit, &QRadioButton::clicked, this, [this] { RdoBtn8BitClick(); });
    connect(RdoBtn16Bit, &QRadioButton::clicked, this, [this] { RdoBtn16BitClick(); });
    connect(ChkBoxEnableDither, &QCheckBox::clicked, this, [this] { ChkBoxEnableDitherClick(); });
    connect(ChkBoxNewLeftNeedMix, &QCheckBox::clicked, this, [this] { ChkBoxNewLeftNeedMixClick(); });
    connect(ChkBoxNewRightNeedMix, &QCheckBox::clicked, this, [this] { ChkBoxNewRightNeedMixClick(); });
    // A new preset stores the thirteen values() fields in their fixed order.
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro& p) {
        for (const QString& v : values()) p.AddNewPresetValue(v);
    });
    // Preset fields are read one-based, hence i + 1. Both channel handlers run because the stereo
    // handler defers to the mono handler whenever stereo is not checked.
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro& p) {
        applyValues([&p](int i) { return p.GetSelectedValue(i + 1); });
        RdoBtnMonoClick();
        RdoBtnStereoClick();
    });
}

// Example: the plug-in folder followed by /TessalyHelp/1001.html for context 1001.
QString TDlgConvert::helpPage(const std::string& hostExeName, int context) {
    const ProgramPaths paths = ProgramPaths::ofHostProgram(hostExeName);
    return qs(paths.plugInFolder()) + QStringLiteral("/TessalyHelp/") + QString::number(context) +
           QStringLiteral(".html");
}

int32_t TDlgConvert::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* document,
                             const std::string& hostExeName, THostServiceProc HostCallback, void* Context) {
    // Set first so that closing the dialog in any way without a successful OK reports 2. A null
    // document returns 1 without showing anything.
    Status = 2;
    if (!document) return 1;
    Document = document;
    HostExeName = hostExeName;
    link_.emplace(*document, ProgressCallback, HostCallback, Context);
    // The kernel list is filled here rather than in build() and then appended to on every Execute
    // call; index 1 matches ConvertSettings' default Method.
    for (int32_t i = 0; i < KernelCount(); ++i) {
        std::string name;
        KernelName(i, name);
        ComboBoxAlgorithmn->addItem(qs(name));
    }
    ComboBoxAlgorithmn->setCurrentIndex(1);
    ComboBoxAlgorithmnChange();
    const ProgramPaths paths = ProgramPaths::ofHostProgram(hostExeName);
    PresetManagerPro->LoadPresets(qs(paths.settingsFile(kPresetsFile)), QStringLiteral("Convert"));
    PresetManagerPro->setLanguage(TPresetManagerPro::Chinese);
    LoadLastUsed();
    // Out-of-range indices fall back to the first kernel. An example is -1, which an index beyond
    // a short kernel list or a stale last-used value can leave behind.
    if (ComboBoxAlgorithmn->currentIndex() >= KernelCount() || ComboBoxAlgorithmn->currentIndex() < 0) {
        ComboBoxAlgorithmn->setCurrentIndex(0);
    }
    // An empty document returns 2 without showing the dialog.
    if (document->DataLength == 0) return Status;
    // With nothing selected, the whole document becomes the selection, and runConversion later
    // saves redo over that region.
    if (document->Region.SelLength == 0) {
        document->Region.SelStart = 0;
        document->Region.SelEnd = document->Region.SelLength = document->DataLength;
    }
    // Runs every dependent handler once, so enabled and greyed states match the loaded values and
    // the source format before the dialog appears.
    RdoBtnMonoClick();
    RdoBtnStereoClick();
    RdoBtn8Bit->isChecked() ? RdoBtn8BitClick() : RdoBtn16BitClick();
    ChkBoxEnableDitherClick();
    // Not exec(): hiding the dialog while the conversion runs would end exec()'s loop.
    closed_ = false;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    if (!closed_) loop.exec(QEventLoop::DialogExec);
    return Status;
}

// Reads Document->Format on each showing, including the brief re-show after a run, so the label
// reflects the format the document has at that moment.
void TDlgConvert::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!link_) return;
    link_->progress().reset();
    const TWaveFormatRecord& f = Document->Format;
    SttTextOriginalFormat->setText(QString::number(f.SamplesPerSec) + QStringLiteral("Hz, ") +
                                   (f.Channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo")) +
                                   QStringLiteral(", ") + QString::number(f.BitsPerSample) + QStringLiteral(" Bits."));
}

// closed_ makes the last-used record and the presets save only once per showing, whether done() is
// reached from OK, Cancel, Escape or the close button.
void TDlgConvert::done(int r) {
    if (!closed_) {
        closed_ = true;
        SaveLastUsed();
        PresetManagerPro->SavePresets();
    }
    QDialog::done(r);
}

// Escape and the window's close button also arrive here, so all of them report 2.
void TDlgConvert::reject() {
    Status = 2;
    done(QDialog::Rejected);
}

void TDlgConvert::showError(const QString& text) {
    prompts_->ask({sdk::kErrorCaption, text, PromptIcon::Error, PromptButtons::Ok, std::nullopt, std::nullopt});
}

// Checks run in this order, and the first failure shows one error and returns false with s
// untouched. The order is: rate 2000..96000 inclusive; quality within the current kernel's bounds;
// all four mixes parse; a channel count is chosen; mixes lie in -200..200; a sample size is
// chosen. Typed text is used so a value the control has not yet accepted is still judged.
bool TDlgConvert::checkValues(ConvertSettings& s) {
    const auto rate = wholeNumber(EditFrequency->text());
    if (!rate) return showError(QStringLiteral("不是有效频率")), false;
    if (*rate < 2000 || *rate > 96000) return showError(QStringLiteral("频率必须在2000赫兹和96000赫兹之间")), false;
    const auto quality = wholeNumber(typed(TrackBarSpinEditQuality));
    if (!quality || *quality < TrackBarSpinEditQuality->Min() || *quality > TrackBarSpinEditQuality->Max()) {
        return showError(QStringLiteral("请输入有效的质量值")), false;
    }
    TTrackBarSpinEdit* mixes[] = {TrackBarSpinEditNewLeftMixLeft, TrackBarSpinEditNewLeftMixRight,
                                  TrackBarSpinEditNewRightMixLeft, TrackBarSpinEditNewRightMixRight};
    long long factors[4];
    for (int i = 0; i < 4; ++i) {
        const auto v = wholeNumber(typed(mixes[i]));
        if (!v) return showError(QStringLiteral("请输入正确的混合数值")), false;
        factors[i] = *v;
    }
    if (!RdoBtnMono->isChecked() && !RdoBtnStereo->isChecked()) {
        return showError(QStringLiteral("请选择通道数。")), false;
    }
    for (long long v : factors) {
        if (v < -200 || v > 200) return showError(QStringLiteral("混合数值必须在-200到200之间。")), false;
    }
    if (!RdoBtn8Bit->isChecked() && !RdoBtn16Bit->isChecked()) {
        return showError(QStringLiteral("请选择位数。")), false;
    }
    s.NewFormat = pcmFormat(uint32_t(*rate), RdoBtnMono->isChecked() ? 1 : 2, RdoBtn8Bit->isChecked() ? 8 : 16);
    s.Method = ComboBoxAlgorithmn->currentIndex();
    s.Quality = int32_t(*quality);
    s.NeedMixLeft = ChkBoxNewLeftNeedMix->isChecked();
    s.NeedMixRight = ChkBoxNewRightNeedMix->isChecked();
    // Percent to factor: 50 gives 0.5, and -200 gives -2.0.
    s.MixLeftLeft = float(factors[0]) / 100;
    s.MixLeftRight = float(factors[1]) / 100;
    s.MixRightLeft = float(factors[2]) / 100;
    s.MixRightRight = float(factors[3]) / 100;
    s.DitherEnabled = ChkBoxEnableDither->isChecked();
    // A disabled level group means no dither, which is sent as -1 whatever button is checked.
    s.DitherLevel = RadioGroupDitherLevel->isEnabled() ? ditherLevels_->checkedId() : -1;
    return true;
}

// The dialog closes even when validation fails. In that case Status stays 2 and the document is
// untouched.
void TDlgConvert::BtnOKClick() {
    ConvertSettings settings;
    if (checkValues(settings)) runConversion(settings);
    done(QDialog::Accepted);
}

// Undo is saved over the whole data before anything changes; if that fails, Status becomes 1 and
// the pipeline never runs. The pipeline lives in its own scope, so its destructor finishes before
// the cursor is restored and the dialog re-shown.
void TDlgConvert::runConversion(const ConvertSettings& settings) {
    const std::string caption = "格式转换";
    if (!link_->SaveUndo(umFormatAndData, 0, Document->DataLength, caption)) {
        Status = 1;
        return;
    }
    link_->progress().show("格式转换...");
    hide();
    Status = 0;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    {
        ConvertPipeline pipeline(*Document, *link_, settings);
        pipeline.noMemory = [this] {
            prompts_->ask({sdk::kErrorCaption, QStringLiteral("Not Enough Memory!"), PromptIcon::Error,
                           PromptButtons::Ok, std::nullopt, std::nullopt});
        };
        pipeline.confirmSpace = [this](uint64_t need, uint64_t available) {
            // %1 is the free space and %2 the space needed, in bytes. Any answer but Ok makes
            // confirmSpace false, which fails the run.
            const QString text =
                QStringLiteral("临时文件夹的剩余空间（%1 字节）可能不足以完成转换（需要 %2 字节），是否继续？")
                    .arg(available)
                    .arg(need);
            return prompts_->ask({sdk::kWarningCaption, text, PromptIcon::Warning, PromptButtons::OkCancel,
                                  std::nullopt, std::nullopt}) == PromptAnswer::Ok;
        };
        Status = pipeline.RunConversion();
    }
    QGuiApplication::restoreOverrideCursor();
    link_->progress().hide();
    QDialog::show();
    // Redo is saved only after a successful run whose undo was not declined. It covers the
    // selection as it stands after the conversion.
    if (Status == 0 && !link_->undoDeclined()) {
        if (!link_->SaveRedo(umFormatAndData, Document->Region.SelStart, Document->Region.SelLength, caption)) {
            Status = 1;
        }
    }
    // A run the user stopped, when undo was declined, is reported as 2.
    if (Status == 3 && link_->undoDeclined()) Status = 2;
}

void TDlgConvert::BtnHelpClick() { platform::shellOpenFile(helpPage(HostExeName, kHelpContext)); }

// Only the first selected item is used. A click that leaves nothing selected keeps the typed rate.
void TDlgConvert::LstBoxFrequencyClick() {
    const auto items = LstBoxFrequency->selectedItems();
    if (!items.isEmpty()) EditFrequency->setText(items.first()->text());
}

// The control is first reset to 0..0 and disabled. A kernel that cannot be selected or gives no
// range therefore leaves quality at 0 and disabled. Only the upper bound and position come from
// the kernel; the lower bound stays 0, and a range whose Max is 0 also stays disabled.
void TDlgConvert::ComboBoxAlgorithmnChange() {
    TrackBarSpinEditQuality->setMin(0);
    TrackBarSpinEditQuality->setMax(0);
    TrackBarSpinEditQuality->setPosition(0);
    TrackBarSpinEditQuality->setEnabled(false);
    TFCKernel kernel;
    TFCParamRange range{};
    if (kernel.SelectKernel(ComboBoxAlgorithmn->currentIndex()) && kernel.GetParamRange(range)) {
        TrackBarSpinEditQuality->setMax(range.Max);
        TrackBarSpinEditQuality->setPosition(range.Default);
        TrackBarSpinEditQuality->setEnabled(range.Max != 0);
    }
}

// The group parameter is unused. Only the spin edits and labels change, and the mix check box
// itself stays clickable.
void TDlgConvert::setMixGroup(QGroupBox* group, QLabel* labels[4], TTrackBarSpinEdit* left, TTrackBarSpinEdit* right,
                              bool enabled) {
    left->setEnabled(enabled);
    right->setEnabled(enabled);
    for (int i = 0; i < 4; ++i) setGrey(labels[i], !enabled);
    (void)group;
}

// Mono output forces left mixing on, so both source channels feed the single channel. A mono
// source then clears it and disables the left group, since the pipeline treats such a source as
// left = right; that check comes second so it wins.
void TDlgConvert::RdoBtnMonoClick() {
    const bool mono = RdoBtnMono->isChecked();
    GrpBoxNewRight->setEnabled(!mono);
    setGrey(GrpBoxNewRight, mono);
    GrpBoxNewLeft->setTitle(mono ? QStringLiteral("新的声道") : QStringLiteral("新的左声道"));
    GrpBoxNewRight->setTitle(mono ? QStringLiteral("无右声道") : QStringLiteral("新的右声道"));
    if (mono) ChkBoxNewLeftNeedMix->setChecked(true);
    const bool monoSource = Document && Document->Format.Channels == 1;
    if (monoSource) ChkBoxNewLeftNeedMix->setChecked(false);
    GrpBoxNewLeft->setEnabled(!monoSource);
    setGrey(GrpBoxNewLeft, monoSource);
    ChkBoxNewLeftNeedMixClick();
    ChkBoxNewRightNeedMixClick();
}

void TDlgConvert::RdoBtnStereoClick() {
    // Deferring to the mono handler lets callers run both channel handlers unconditionally,
    // whichever button is checked.
    if (!RdoBtnStereo->isChecked()) return RdoBtnMonoClick();
    GrpBoxNewLeft->setEnabled(true);
    GrpBoxNewRight->setEnabled(true);
    setGrey(GrpBoxNewLeft, false);
    setGrey(GrpBoxNewRight, false);
    GrpBoxNewLeft->setTitle(QStringLiteral("新的左声道"));
    GrpBoxNewRight->setTitle(QStringLiteral("新的右声道"));
    ChkBoxNewLeftNeedMixClick();
    ChkBoxNewRightNeedMixClick();
}

// Dither is offered, and switched on, only when reducing a non-8-bit source to 8 bits. For
// example, a 16-bit source gives on, and an 8-bit source gives off and disabled.
void TDlgConvert::RdoBtn8BitClick() {
    const bool offer = RdoBtn8Bit->isChecked() && Document && Document->Format.BitsPerSample != 8;
    ChkBoxEnableDither->setEnabled(offer);
    ChkBoxEnableDither->setChecked(offer);
    ChkBoxEnableDitherClick();
}

void TDlgConvert::RdoBtn16BitClick() {
    // With 16 bits checked, or an 8-bit source, dither is disabled and unchecked.
    const bool offer = !(RdoBtn16Bit->isChecked() || (Document && Document->Format.BitsPerSample == 8));
    ChkBoxEnableDither->setEnabled(offer);
    ChkBoxEnableDither->setChecked(offer);
    ChkBoxEnableDitherClick();
}

// A checked but disabled box still counts as off. Picking level 0 when none is checked keeps
// checkValues from sending -1 while dither is on.
void TDlgConvert::ChkBoxEnableDitherClick() {
    const bool on = ChkBoxEnableDither->isChecked() && ChkBoxEnableDither->isEnabled();
    RadioGroupDitherLevel->setEnabled(on);
    if (on && ditherLevels_->checkedId() < 0) ditherLevels_->button(0)->setChecked(true);
}

void TDlgConvert::ChkBoxNewLeftNeedMixClick() {
    setMixGroup(GrpBoxNewLeft, leftLabels_, TrackBarSpinEditNewLeftMixLeft, TrackBarSpinEditNewLeftMixRight,
                ChkBoxNewLeftNeedMix->isChecked());
}

void TDlgConvert::ChkBoxNewRightNeedMixClick() {
    setMixGroup(GrpBoxNewRight, rightLabels_, TrackBarSpinEditNewRightMixLeft, TrackBarSpinEditNewRightMixRight,
                ChkBoxNewRightNeedMix->isChecked());
}

QStringList TDlgConvert::values() {
    // "0" records that neither channel button is checked; applyValues then leaves the radio
    // buttons as they are.
    const QString channels = RdoBtnMono->isChecked() ? "1" : RdoBtnStereo->isChecked() ? "2" : "0";
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return {EditFrequency->text(),
            QString::number(ComboBoxAlgorithmn->currentIndex()),
            TrackBarSpinEditQuality->Text(),
            channels,
            flag(ChkBoxNewLeftNeedMix->isChecked()),
            TrackBarSpinEditNewLeftMixLeft->Text(),
            TrackBarSpinEditNewLeftMixRight->Text(),
            flag(ChkBoxNewRightNeedMix->isChecked()),
            TrackBarSpinEditNewRightMixLeft->Text(),
            TrackBarSpinEditNewRightMixRight->Text(),
            RdoBtn8Bit->isChecked() ? QStringLiteral("8") : QStringLiteral("16"),
            flag(ChkBoxEnableDither->isChecked()),
            QString::number(ditherLevels_->checkedId())};
}

// value(i) takes the zero-based field index in values() order. Unparsable numbers become 0 and an
// unparsable method becomes kernel 0. The channel and bit fields act only on their exact strings,
// so other text keeps the current choice.
void TDlgConvert::applyValues(const std::function<QString(int)>& value) {
    EditFrequency->setText(value(0));
    ComboBoxAlgorithmn->setCurrentIndex(int(wholeNumber(value(1)).value_or(0)));
    // Runs before the quality position is set, so that position is applied against the new
    // kernel's range.
    ComboBoxAlgorithmnChange();
    if (auto q = wholeNumber(value(2))) TrackBarSpinEditQuality->setPosition(*q);
    if (value(3) == "1") RdoBtnMono->setChecked(true);
    if (value(3) == "2") RdoBtnStereo->setChecked(true);
    ChkBoxNewLeftNeedMix->setChecked(value(4) == "1");
    TrackBarSpinEditNewLeftMixLeft->setPosition(wholeNumber(value(5)).value_or(0));
    TrackBarSpinEditNewLeftMixRight->setPosition(wholeNumber(value(6)).value_or(0));
    ChkBoxNewRightNeedMix->setChecked(value(7) == "1");
    TrackBarSpinEditNewRightMixLeft->setPosition(wholeNumber(value(8)).value_or(0));
    TrackBarSpinEditNewRightMixRight->setPosition(wholeNumber(value(9)).value_or(0));
    if (value(10) == "8") RdoBtn8Bit->setChecked(true);
    if (value(10) == "16") RdoBtn16Bit->setChecked(true);
    if (value(11) == "1") ChkBoxEnableDither->setChecked(true);
    if (value(11) == "0") ChkBoxEnableDither->setChecked(false);
    const int level = int(wholeNumber(value(12)).value_or(-1));
    if (level >= 0 && level < 4) {
        ditherLevels_->button(level)->setChecked(true);
    } else if (auto* checked = ditherLevels_->checkedButton()) {
        ditherLevels_->setExclusive(false);
        checked->setChecked(false);
        ditherLevels_->setExclusive(true);
    }
    // This recomputes the dither box from the bit choice and the source format, overriding field
    // 11.
    RdoBtn8Bit->isChecked() ? RdoBtn8BitClick() : RdoBtn16BitClick();
    ChkBoxEnableDitherClick();
}

// The record is rebuilt from scratch in values() order. It is only stored once CommitItemDefault
// runs.
void TDlgConvert::SaveLastUsed() {
    PresetManagerPro->ClearItemDefault();
    for (const QString& v : values()) PresetManagerPro->AddItemDefaultValue(v);
    PresetManagerPro->CommitItemDefault();
}

void TDlgConvert::LoadLastUsed() {
    // An empty first field, the rate, means no last-used record exists yet.
    if (PresetManagerPro->GetItemDefaultValue(1).isEmpty()) {
        // Nothing used yet: mix to the mean, never to silence.
        for (auto* e : {TrackBarSpinEditNewLeftMixLeft, TrackBarSpinEditNewLeftMixRight,
                        TrackBarSpinEditNewRightMixLeft, TrackBarSpinEditNewRightMixRight}) {
            // 50 becomes a factor of 0.5 in checkValues, matching ConvertSettings' defaults.
            e->setPosition(50);
        }
        return;
    }
    applyValues([this](int i) { return PresetManagerPro->GetItemDefaultValue(i + 1); });
    // applyValues does not refresh the mix groups, so they are updated here to match the restored
    // check boxes.
    ChkBoxNewLeftNeedMixClick();
    ChkBoxNewRightNeedMixClick();
}

} // namespace velmor::convert
