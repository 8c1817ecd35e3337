/*
 * Builds and runs the silence-remover dialog: two channel panels of level and duration edits, an
 * RMS window edit, a result list, a preset manager and the buttons. Each panel's widgets are kept
 * in a Side record in sides_, and levelEdits/unitTexts collect the four level edits and their unit
 * labels in one fixed order, so the percent/dB switch, value storage and ReadParameters all treat
 * them the same way. ReadParameters turns the texts into values_. scan hands values_ to a
 * SilenceScanner run over the selection and copies the segments it finds into SilenceSegments. The
 * pre-scan only lists those segments; OK passes them to deleteSegments and then closes.
 */
#include "TDlgSilenceKiller.h"

#include "BusyDialog.h"
#include "CalculationDB.h"
#include "LengthChange.h"
#include "NumberText.h"
#include "SelectionReader.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace velmor::filters {

namespace {

const QString kCaption = QStringLiteral("静音消除");
// One percent flag, five texts per side for two sides, and the RMS window: 1 + 10 + 1 = 12, the
// length values() produces.
constexpr int kValueCount = 12;

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::optional<long double> parseReal(const QString& text) { return parseDecimal(text.toStdString()); }

// toInt rejects text such as "4.5" instead of truncating it, so the duration and window fields
// accept whole numbers only.
std::optional<int32_t> parseInteger(const QString& text) {
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

// The edit is placed at x 120 and is 90 wide; a caller can move it afterwards, as the constructor
// does for the RMS window edit.
TTrackBarSpinEdit* integerEdit(const QString& name, QWidget* parent, int min, int max, int position, int y) {
    auto* e = new TTrackBarSpinEdit(parent);
    e->setObjectName(name);
    e->setValueType(vtInt);
    e->setMin(min);
    e->setMax(max);
    e->setIncrement(1);
    e->setDigits(0);
    e->setDefaultPosition(position);
    e->setPosition(position);
    e->setGeometry(120, y, 90, 24);
    return e;
}

// The range starts as -96..1 dB with two decimals; setLevelMode replaces it as soon as the
// percent/dB state is restored or toggled.
TTrackBarSpinEdit* levelEdit(const QString& name, QWidget* parent, long double position, int y) {
    auto* e = new TTrackBarSpinEdit(parent);
    e->setObjectName(name);
    e->setValueType(vtFloat);
    e->setMin(-96);
    e->setMax(1);
    e->setIncrement(0.01L);
    e->setDigits(2);
    e->setDefaultPosition(position);
    e->setPosition(position);
    e->setGeometry(120, y, 90, 24);
    return e;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent, const QRect& at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

} // namespace

TDlgSilenceKiller::TDlgSilenceKiller(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({kCaption, kCaption + QStringLiteral("..."), 1009, QStringLiteral("SILNCKILLER")});
    setResetsProgressOnShow(false);
    setWindowTitle(kCaption);
    setFixedSize(565, 426);
    // Left panel at x 8 and right panel at x 287, each 270 wide, so they sit side by side above
    // the result list.
    sides_[0] = makeSide(QStringLiteral("Left"), QStringLiteral("左声道"), QRect(8, 8, 270, 200));
    sides_[1] = makeSide(QStringLiteral("Right"), QStringLiteral("右声道"), QRect(287, 8, 270, 200));

    auto* result = new QGroupBox(QStringLiteral("预扫描结果"), this);
    result->setObjectName(QStringLiteral("GroupBoxScanResult"));
    result->setGeometry(8, 214, 300, 172);
    ListBoxScanResult = new QListWidget(result);
    ListBoxScanResult->setObjectName(QStringLiteral("ListBoxScanResult"));
    ListBoxScanResult->setGeometry(8, 18, 284, 146);

    auto* options = new QGroupBox(QStringLiteral("其他选项"), this);
    options->setObjectName(QStringLiteral("GroupBoxOptions"));
    options->setGeometry(316, 214, 241, 82);
    CheckBoxUsePercentNotDB = new QCheckBox(QStringLiteral("使用百分比而不是分贝(&P)"), options);
    CheckBoxUsePercentNotDB->setObjectName(QStringLiteral("CheckBoxUsePercentNotDB"));
    CheckBoxUsePercentNotDB->setGeometry(8, 18, 220, 18);
    connect(CheckBoxUsePercentNotDB, &QCheckBox::toggled, this, [this] { CheckBoxUsePercentNotDBClick(); });
    // Whole milliseconds from 1 to 50, default 4; the next line moves the edit right and narrows
    // it to make room for its label.
    EditRMSWindowSize = integerEdit(QStringLiteral("EditRMSWindowSize"), options, 1, 50, 4, 40);
    EditRMSWindowSize->setGeometry(130, 40, 70, 24);
    auto* rms = label(QStringLiteral("LabelRMSWindowSize"), QStringLiteral("均方根窗口大小(&W)："), options,
                      QRect(8, 44, 122, 16));
    rms->setBuddy(EditRMSWindowSize);
    label(QStringLiteral("Label2"), QStringLiteral("ms"), options, QRect(204, 44, 20, 16));
    label(QStringLiteral("Label1"), QStringLiteral("建议值在1～10毫秒之间。"), options, QRect(8, 62, 220, 16));

    // The preset manager saves through values() and loads through restore(), the same pair that
    // StoreDefaults and ApplyDefaults use.
    makePresetManager(
        QRect(316, 300, 241, 86), kValueCount, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    auto* preScan = new QPushButton(QStringLiteral("预扫描"), this);
    preScan->setObjectName(QStringLiteral("ButtonPreScan"));
    preScan->setGeometry(8, 394, 75, 25);
    connect(preScan, &QPushButton::clicked, this, [this] { ButtonPreScanClick(); });
    // Only OK is bound here; the three rectangles follow the order of the three names.
    makeButtons({QStringLiteral("ButtonOK"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                {QRect(316, 394, 75, 25), QRect(399, 394, 75, 25), QRect(482, 394, 75, 25)},
                [this] { ButtonOKClick(); });
}

// Builds one channel panel; name ("Left" or "Right") becomes part of each object name, e.g.
// "EditLeftSilenceBelow". The defaults are: silence below -35 dB lasting at least 140 ms with 140
// ms kept, and sound above -34 dB lasting at least 50 ms. The two unit labels are kept in Side so
// the percent switch can rewrite them.
TDlgSilenceKiller::Side TDlgSilenceKiller::makeSide(const QString& name, const QString& caption, const QRect& at) {
    Side s{};
    s.group = new QGroupBox(caption, this);
    s.group->setObjectName(QStringLiteral("GroupBox") + name + QStringLiteral("Channel"));
    s.group->setGeometry(at);
    auto* silence = new QGroupBox(QStringLiteral("静音设定"), s.group);
    silence->setObjectName(QStringLiteral("GroupBox") + name + QStringLiteral("Silence"));
    silence->setGeometry(8, 18, 254, 102);
    s.silenceBelow = levelEdit(QStringLiteral("Edit") + name + QStringLiteral("SilenceBelow"), silence, -35, 18);
    s.silenceLeast =
        integerEdit(QStringLiteral("Edit") + name + QStringLiteral("SilenceLeast"), silence, 10, 4000, 140, 46);
    s.silenceReserved =
        integerEdit(QStringLiteral("Edit") + name + QStringLiteral("SilenceReserved"), silence, 10, 4000, 140, 74);
    label(QStringLiteral("Label") + name + QStringLiteral("SilenceBelow"), QStringLiteral("音量低于(&B)："), silence,
          QRect(8, 22, 110, 16))
        ->setBuddy(s.silenceBelow);
    label(QString(), QStringLiteral("持续至少(&L)："), silence, QRect(8, 50, 110, 16))->setBuddy(s.silenceLeast);
    label(QString(), QStringLiteral("保留至少(&K)："), silence, QRect(8, 78, 110, 16))->setBuddy(s.silenceReserved);
    s.silenceUnit = label(QStringLiteral("StaticText") + name + QStringLiteral("SilenceBelow"), QStringLiteral("dB"),
                          silence, QRect(214, 22, 30, 16));
    label(QString(), QStringLiteral("ms"), silence, QRect(214, 50, 30, 16));
    label(QString(), QStringLiteral("ms"), silence, QRect(214, 78, 30, 16));

    auto* audio = new QGroupBox(QStringLiteral("有声设定"), s.group);
    audio->setObjectName(QStringLiteral("GroupBox") + name + QStringLiteral("Audio"));
    audio->setGeometry(8, 124, 254, 70);
    s.audioAbove = levelEdit(QStringLiteral("Edit") + name + QStringLiteral("AudioAbove"), audio, -34, 16);
    s.audioLeast = integerEdit(QStringLiteral("Edit") + name + QStringLiteral("AudioLeast"), audio, 10, 1000, 50, 42);
    label(QStringLiteral("Label") + name + QStringLiteral("AudioAbove"), QStringLiteral("音量高于(&H)："), audio,
          QRect(8, 20, 110, 16))
        ->setBuddy(s.audioAbove);
    label(QString(), QStringLiteral("持续至少(&E)："), audio, QRect(8, 46, 110, 16))->setBuddy(s.audioLeast);
    s.audioUnit = label(QStringLiteral("StaticText") + name + QStringLiteral("AudioAbove"), QStringLiteral("dB"), audio,
                        QRect(214, 20, 30, 16));
    label(QString(), QStringLiteral("ms"), audio, QRect(214, 46, 30, 16));
    return s;
}

// The order is left silence, left sound, right silence, right sound; unitTexts and the names and
// levels arrays in ReadParameters follow it, so index i means the same level in each.
std::array<TTrackBarSpinEdit*, 4> TDlgSilenceKiller::levelEdits() const {
    return {sides_[0].silenceBelow, sides_[0].audioAbove, sides_[1].silenceBelow, sides_[1].audioAbove};
}

std::array<QLabel*, 4> TDlgSilenceKiller::unitTexts() const {
    return {sides_[0].silenceUnit, sides_[0].audioUnit, sides_[1].silenceUnit, sides_[1].audioUnit};
}

// For mono the right panel is only disabled; ReadParameters still validates its values and
// values() still stores them.
void TDlgSilenceKiller::prepare() {
    if (document()->Format.Channels == 1) {
        sides_[1].group->setEnabled(false);
        sides_[0].group->setTitle(QStringLiteral("单声道"));
    }
}

// Each of the four level texts is converted into the unit just chosen. Percent comes from
// DBToRatio times 100; decibels come from CalculateDB of that fraction of maxAmplitude() against
// maxAmplitude(). A text that does not parse is given the default of the new unit instead.
void TDlgSilenceKiller::CheckBoxUsePercentNotDBClick() {
    const bool percent = CheckBoxUsePercentNotDB->isChecked();
    for (QLabel* unit : unitTexts()) unit->setText(percent ? QStringLiteral("%") : QStringLiteral("dB"));
    const auto edits = levelEdits();
    std::array<QString, 4> texts;
    for (size_t i = 0; i < 4; ++i) {
        const auto v = parseReal(edits[i]->Text());
        if (percent)
            texts[i] = v ? qs(fixedText(DBToRatio(*v) * 100, 2, 5)) : QStringLiteral("50.0");
        else
            texts[i] = v ? qs(fixedText(CalculateDB(*v / 100 * maxAmplitude(), maxAmplitude()), 2, 5))
                         : QStringLiteral("-48.00");
    }
    // The texts first, then the ranges: a new range must not clamp a value still to be converted.
    for (size_t i = 0; i < 4; ++i) edits[i]->setText(texts[i]);
    setLevelMode(percent);
}

// Percent: 0..100 with one decimal in steps of 0.1. Decibels: -96..0 with two decimals in steps of
// 0.01.
void TDlgSilenceKiller::setLevelMode(bool percent) {
    for (TTrackBarSpinEdit* e : levelEdits()) {
        e->setDigits(percent ? 1 : 2);
        e->setIncrement(percent ? 0.1L : 0.01L);
        e->setMax(percent ? 100 : 0);
        e->setMin(percent ? 0 : -96);
    }
}

// Layout: [0] percent flag, [1..5] left silence below, silence least, silence reserved, sound
// above, sound least, [6..10] the same for the right side, [11] RMS window.
QStringList TDlgSilenceKiller::values() const {
    QStringList v{CheckBoxUsePercentNotDB->isChecked() ? "1" : "0"};
    for (const Side& s : sides_)
        v << s.silenceBelow->Text() << s.silenceLeast->Text() << s.silenceReserved->Text() << s.audioAbove->Text()
          << s.audioLeast->Text();
    v << EditRMSWindowSize->Text();
    return v;
}

void TDlgSilenceKiller::restore(const QStringList& v) {
    // Nothing stored yet: the form's own values stay.
    if (std::all_of(v.begin(), v.end(), [](const QString& s) { return s.isEmpty(); })) return;
    // Blocking the box's signals keeps setChecked from running the conversion: stored level texts
    // are already in the stored unit.
    const QSignalBlocker quiet(CheckBoxUsePercentNotDB);
    const bool percent = v.value(0) == QStringLiteral("1");
    CheckBoxUsePercentNotDB->setChecked(percent);
    // The ranges are switched before the texts are set, so the texts are read against the range of
    // their own unit.
    setLevelMode(percent);
    int i = 1;
    for (const Side& s : sides_) {
        for (TTrackBarSpinEdit* e : {s.silenceBelow, s.silenceLeast, s.silenceReserved, s.audioAbove, s.audioLeast})
            e->setText(v.value(i++));
    }
    EditRMSWindowSize->setText(v.value(i));
    for (QLabel* unit : unitTexts()) unit->setText(percent ? QStringLiteral("%") : QStringLiteral("dB"));
}

// Reads the twelve values saved last; when none are stored, restore leaves the form as it is.
void TDlgSilenceKiller::ApplyDefaults() { restore(storedValues(kValueCount)); }

void TDlgSilenceKiller::StoreDefaults() { storeValues(values()); }

// Checks proceed in order and stop at the first failure, leaving later fields of values_
// unchanged. The dB check allows down to -100 even though the edit's range ends at -96, because
// this checks the text, not the edit's position.
bool TDlgSilenceKiller::ReadParameters() {
    const bool percent = CheckBoxUsePercentNotDB->isChecked();
    const std::array<const char*, 4> names{"左声道静音", "左声道有声", "右声道静音", "右声道有声"};
    const std::array<int32_t*, 4> levels{&values_.silenceLevel[0], &values_.audioLevel[0], &values_.silenceLevel[1],
                                         &values_.audioLevel[1]};
    const auto edits = levelEdits();
    for (size_t i = 0; i < 4; ++i) {
        const auto v = parseReal(edits[i]->Text());
        const bool bad = !v || (percent ? (*v < 0 || *v > 100) : (*v > 0 || *v < -100));
        if (bad) {
            showParameterError(QString::fromUtf8(names[i]) +
                               (percent ? QStringLiteral("音量设定无效！必须为0%~100%之间！")
                                        : QStringLiteral("音量设定无效！必须为-100dB~0dB之间！")));
            return false;
        }
        *levels[i] = percent ? silenceLevelFromPercent(*v, maxAmplitude()) : silenceLevelFromDb(*v, maxAmplitude());
    }
    // Ties each duration edit to its field in values_ and its error text, so one loop checks all
    // six.
    struct Duration {
        TTrackBarSpinEdit* edit;
        int32_t* value;
        const char* text;
    };
    const std::array<Duration, 6> durations{{
        {sides_[0].silenceLeast, &values_.silenceLeast[0], "左声道静音持续时间无效！"},
        {sides_[0].silenceReserved, &values_.silenceReserved[0], "左声道静音保留时间无效！"},
        {sides_[0].audioLeast, &values_.audioLeast[0], "左声道有声持续时间无效！"},
        {sides_[1].silenceLeast, &values_.silenceLeast[1], "右声道静音持续时间无效！"},
        {sides_[1].silenceReserved, &values_.silenceReserved[1], "右声道静音保留时间无效！"},
        {sides_[1].audioLeast, &values_.audioLeast[1], "右声道有声持续时间无效！"},
    }};
    for (const Duration& d : durations) {
        const auto v = parseInteger(d.edit->Text());
        // A negative time would stretch the deleted part into the sound after it.
        if (!v || *v < 0) {
            showParameterError(QString::fromUtf8(d.text));
            return false;
        }
        *d.value = *v;
    }
    // Text that is not a number and a value below 1 get different messages; no upper limit is
    // checked here beyond the edit's own 1..50 range.
    const auto window = parseInteger(EditRMSWindowSize->Text());
    if (!window) {
        showParameterError(QStringLiteral("均方根窗口大小数值无效！"));
        return false;
    }
    if (*window < 1) {
        showParameterError(QStringLiteral("均方根窗口大小数值不能小于１！"));
        return false;
    }
    values_.rmsWindow = *window;
    return true;
}

// The segments are copied whatever the outcome, so a stopped read still leaves what was found up
// to that point.
WalkOutcome TDlgSilenceKiller::scan() {
    const TWaveObjectInfoAndData& d = *document();
    SilenceScanner scanner(frameShape(), d.Format.SamplesPerSec, d.Format.AvgBytesPerSec, values_);
    const WalkOutcome outcome = readSelection(link(), scanner);
    SilenceSegments = scanner.segments();
    return outcome;
}

// silenceScanReport gets bytes per second to turn the segments' byte positions into report lines.
void TDlgSilenceKiller::ShowScanResult() {
    ListBoxScanResult->clear();
    for (const std::string& line : silenceScanReport(SilenceSegments, document()->Format.AvgBytesPerSec))
        ListBoxScanResult->addItem(qs(line));
}

// Invalid input closes at once without setting FResult here. Otherwise the busy dialog covers both
// the scan and the deletion and is gone before closeAfterOk runs.
void TDlgSilenceKiller::ButtonOKClick() {
    if (!ReadParameters()) return closeAfterOk();
    FResult = prOK;
    {
        BusyDialog busy(*this, link(), (kCaption + QStringLiteral("...")).toStdString());
        SilenceSegments.clear();
        const WalkOutcome outcome = scan();
        if (outcome == WalkOutcome::Failed) {
            FResult = prFailed;
        } else if (outcome == WalkOutcome::Stopped) {
            // Nothing has changed and no undo item exists: the run is simply cancelled.
            FResult = prCancelled;
        } else {
            // The scan's progress is hidden before deleteSegments runs; it receives the segments,
            // the undo caption and a status text.
            link().progress().hide();
            const LengthChangeResult done =
                deleteSegments(link(), {SilenceSegments, kCaption.toStdString(), "正在删除静音区域..."});
            FResult = done.result;
            if (!done.failure.empty()) showParameterError(qs(done.failure));
        }
        // The segments are cleared after every run so none carry over to a later pre-scan or OK.
        SilenceSegments.clear();
    }
    closeAfterOk();
}

// The dialog stays open after a pre-scan. FResult is set to prCancelled because nothing in the
// document has changed, so closing from here reports no change.
void TDlgSilenceKiller::ButtonPreScanClick() {
    if (!ReadParameters()) return;
    {
        BusyDialog busy(*this, link(), (kCaption + QStringLiteral("...")).toStdString());
        SilenceSegments.clear();
        (void)scan(); // a stopped scan shows what it found so far
        ShowScanResult();
        SilenceSegments.clear();
    }
    FResult = prCancelled;
}

} // namespace velmor::filters
