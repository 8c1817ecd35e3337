/*
 * Builds and runs the simple tone generator dialog: a panel per channel with an enable box, wave
 * type, editable frequency and a volume given either as a percent or in decibels, plus a duration
 * and an insert position. With a selection, overwrite writes the tones over the selected range
 * through walkSelection. Without one, insert adds a new range of the given length at the cursor,
 * the start or the end through insertRange. readSide validates one channel into a Tone. setUp
 * prepares a TToneGenerator for each enabled channel over a shared buffer, and ToneFrames writes
 * frames from those generators. Sixteen values are stored as last used and in presets.
 */
#include "TDlgSimpleTone.h"

#include "BusyDialog.h"
#include "CalculationDB.h"
#include "LengthChange.h"
#include "NumberText.h"
#include "TPresetManagerPro.h"
#include "TTrackBarSpinEdit.h"
#include "ToneFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmor::filters {

namespace {

const QString kCaption = QStringLiteral("简单频率发生器");
// Seven values per side for two sides, plus the duration and the insert method: 14 + 2 = 16.
constexpr int kValueCount = 16;

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::optional<long double> parse(const QString& text) { return parseDecimal(text.toStdString()); }

// The step follows the decimals: one decimal steps by 0.1, two by 0.01.
TTrackBarSpinEdit* spinEdit(const QString& name, QWidget* parent, long double min, long double max,
                            long double position, int digits, const QRect& at) {
    auto* e = new TTrackBarSpinEdit(parent);
    e->setObjectName(name);
    e->setValueType(vtFloat);
    e->setMin(min);
    e->setMax(max);
    e->setIncrement(digits == 1 ? 0.1L : 0.01L);
    e->setDigits(digits);
    e->setDefaultPosition(position);
    e->setPosition(position);
    e->setGeometry(at);
    return e;
}

QLabel* label(const QString& text, QWidget* parent, const QRect& at, QWidget* buddy = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    if (buddy) l->setBuddy(buddy);
    return l;
}

// Entering an edit chooses its volume button.
class EnterSelects : public QObject {
public:
    EnterSelects(QObject* parent, QRadioButton* button) : QObject(parent), button_(button) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) button_->setChecked(true);
        return false;
    }

private:
    QRadioButton* button_;
};

} // namespace

TDlgSimpleTone::TDlgSimpleTone(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({kCaption, kCaption + QStringLiteral("..."), 1402, QStringLiteral("SimpleTone")});
    setAddsData(true);
    setWindowTitle(kCaption);
    setFixedSize(472, 366);

    sides_[0] =
        makeSide(QStringLiteral("Left"), QStringLiteral("左声道"), QRect(8, 8, 225, 178), QStringLiteral("LWFRD"));
    sides_[1] =
        makeSide(QStringLiteral("Right"), QStringLiteral("右声道"), QRect(240, 8, 225, 178), QStringLiteral("RWFRD"));
    // makeSide creates the enable boxes without text, so each gets its own caption and shortcut
    // here.
    sides_[0].enabled->setText(QStringLiteral("左声道有效(&L)"));
    sides_[1].enabled->setText(QStringLiteral("右声道有效(&R)"));

    auto* general = new QGroupBox(QStringLiteral("公共设置"), this);
    general->setObjectName(QStringLiteral("GroupBoxGeneral"));
    general->setGeometry(8, 192, 225, 82);
    // The duration runs from 1 to 100 seconds with one decimal and defaults to 1 s; it is used
    // only when inserting.
    EditDurationTime = spinEdit(QStringLiteral("EditDurationTime"), general, 1, 100, 1, 1, QRect(96, 20, 90, 24));
    label(QStringLiteral("持续时间(&T)"), general, QRect(8, 24, 86, 16), EditDurationTime);
    label(QStringLiteral("秒"), general, QRect(190, 24, 20, 16));
    ComboBoxInsertMethod = new QComboBox(general);
    ComboBoxInsertMethod->setObjectName(QStringLiteral("ComboBoxInsertMethod"));
    // The item order is relied on by insert and prepare: 0 means the cursor, 1 the start, 2 the
    // end.
    ComboBoxInsertMethod->addItems(
        {QStringLiteral("在当前位置插入"), QStringLiteral("在开头插入"), QStringLiteral("在结尾插入")});
    ComboBoxInsertMethod->setGeometry(96, 50, 118, 22);
    label(QStringLiteral("插入方式(&T)"), general, QRect(8, 53, 86, 16), ComboBoxInsertMethod);

    auto* note = new QLabel(
        QStringLiteral("注意：基于内奎斯特采样原理，产生的声音的频率无法超过采样频率的一半。详情请参阅帮助信息。"),
        this);
    note->setObjectName(QStringLiteral("LabelNote"));
    note->setGeometry(8, 282, 225, 48);
    note->setWordWrap(true);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);

    makePresetManager(
        QRect(240, 192, 225, 138), kValueCount, [this] { return values(); },
        [this](const QStringList& chosen) { restore(chosen); });
    makeButtons({QStringLiteral("ButtonOK"), QStringLiteral("ButtonCancel"), QStringLiteral("ButtonHelp")},
                {QRect(230, 336, 75, 25), QRect(310, 336, 75, 25), QRect(390, 336, 75, 25)},
                [this] { ButtonOKClick(); });
}

// The wave list is filled from ToneTypeCount/ToneTypeName, so its index is the tone type passed to
// SelectType. The frequency list offers common rates but starts with the text 1000. The volume
// defaults to percent 45, with -6 dB in the other edit.
TDlgSimpleTone::Side TDlgSimpleTone::makeSide(const QString& name, const QString& caption, const QRect& at,
                                              const QString&) {
    Side s{};
    s.group = new QGroupBox(caption, this);
    s.group->setObjectName(QStringLiteral("GroupBox") + name);
    s.group->setGeometry(at);
    s.enabled = new QCheckBox(s.group);
    s.enabled->setObjectName(QStringLiteral("CheckBox") + name);
    s.enabled->setGeometry(10, 18, 200, 18);
    s.wave = new QComboBox(s.group);
    s.wave->setObjectName(QStringLiteral("ComboBox") + name + QStringLiteral("WaveFlavor"));
    s.wave->setGeometry(70, 42, 120, 22);
    for (int32_t i = 0; i < ToneTypeCount(); ++i) {
        std::string text;
        ToneTypeName(i, text);
        s.wave->addItem(qs(text));
    }
    label(QStringLiteral("波形(&W)"), s.group, QRect(10, 45, 58, 16), s.wave);
    s.frequency = new QComboBox(s.group);
    s.frequency->setObjectName(QStringLiteral("ComboBox") + name + QStringLiteral("Frequency"));
    s.frequency->setEditable(true);
    s.frequency->addItems({QStringLiteral("24000"), QStringLiteral("22050"), QStringLiteral("16000"),
                           QStringLiteral("11025"), QStringLiteral("8000"), QStringLiteral("6000")});
    s.frequency->setEditText(QStringLiteral("1000"));
    s.frequency->setGeometry(70, 70, 100, 22);
    label(QStringLiteral("频率(&F)"), s.group, QRect(10, 73, 58, 16), s.frequency);
    label(QStringLiteral("Hz"), s.group, QRect(174, 73, 20, 16));

    auto* volume = new QGroupBox(QStringLiteral("绝对音量"), s.group);
    volume->setObjectName(QStringLiteral("GroupBox") + name + QStringLiteral("Volume"));
    volume->setGeometry(8, 98, 209, 72);
    s.percent = new QRadioButton(QStringLiteral("百分比(&R):"), volume);
    s.percent->setObjectName(QStringLiteral("RadioButton") + name + QStringLiteral("VolumePercent"));
    s.percent->setGeometry(8, 20, 90, 18);
    s.db = new QRadioButton(QStringLiteral("分贝(&D):"), volume);
    s.db->setObjectName(QStringLiteral("RadioButton") + name + QStringLiteral("VolumeDB"));
    s.db->setGeometry(8, 46, 90, 18);
    s.percentEdit = spinEdit(QStringLiteral("Edit") + name + QStringLiteral("VolumePercent"), volume, 0, 100, 45, 2,
                             QRect(100, 16, 100, 24));
    s.dbEdit = spinEdit(QStringLiteral("Edit") + name + QStringLiteral("VolumeDB"), volume, -96, 1, -6, 2,
                        QRect(100, 42, 100, 24));
    s.percent->setChecked(true);
    bindVolume(s);
    return s;
}

// The lambdas capture the Side by value, which means copies of its widget pointers; the widgets
// belong to the dialog. Conversion happens only on the button being switched on. If the source
// text does not parse, the target edit keeps its old text.
void TDlgSimpleTone::bindVolume(Side& s) {
    // Choosing one measure converts the other's value into it.
    connect(s.percent, &QRadioButton::toggled, this, [this, s](bool on) {
        if (!on) return;
        if (const auto d = parse(s.dbEdit->Text())) s.percentEdit->setText(qs(fixedText(100 * DBToRatio(*d), 2, 5)));
    });
    connect(s.db, &QRadioButton::toggled, this, [this, s](bool on) {
        if (!on) return;
        if (const auto p = parse(s.percentEdit->Text()))
            s.dbEdit->setText(qs(fixedText(CalculateDB(*p / 100 * maxAmplitude(), maxAmplitude()), 2, 5)));
    });
    for (auto [edit, button] : {std::pair{s.percentEdit, s.percent}, std::pair{s.dbEdit, s.db}}) {
        // The filter's parent is the edit itself, so the filter is deleted together with the edit.
        if (auto* line = edit->findChild<QLineEdit*>()) line->installEventFilter(new EnterSelects(edit, button));
    }
}

// A selection means overwriting, so the duration and insert position are disabled. A document
// without data can only be filled from 0, so the position is forced to "start" (index 1) and
// locked. A combo box left at index -1 is set to 0.
void TDlgSimpleTone::prepare() {
    const TWaveObjectInfoAndData& d = *document();
    if (d.Region.SelLength > 0) {
        EditDurationTime->setEnabled(false);
        ComboBoxInsertMethod->setEnabled(false);
    } else if (d.DataLength == 0) {
        ComboBoxInsertMethod->setCurrentIndex(1);
        ComboBoxInsertMethod->setEnabled(false);
    }
    const bool stereo = d.Format.Channels == 2;
    sides_[1].group->setEnabled(stereo);
    for (QComboBox* list : {sides_[0].wave, sides_[1].wave, ComboBoxInsertMethod})
        if (list->currentIndex() < 0) list->setCurrentIndex(0);
}

// Layout per side c at 7c: enabled, percent chosen, percent text, dB chosen, dB text, frequency,
// wave index; then [14] duration and [15] insert method.
QStringList TDlgSimpleTone::values() const {
    QStringList v;
    for (const Side& s : sides_) {
        v << (s.enabled->isChecked() ? "1" : "0") << (s.percent->isChecked() ? "1" : "0") << s.percentEdit->Text()
          << (s.db->isChecked() ? "1" : "0") << s.dbEdit->Text() << s.frequency->currentText()
          << QString::number(s.wave->currentIndex());
    }
    v << EditDurationTime->Text() << QString::number(ComboBoxInsertMethod->currentIndex());
    return v;
}

void TDlgSimpleTone::restore(const QStringList& v) {
    // Nothing stored yet: the form's own values stay.
    if (std::all_of(v.begin(), v.end(), [](const QString& s) { return s.isEmpty(); })) return;
    // Positions are truncated: "45.67" becomes 45; text that does not parse becomes 50.
    auto position = [](const QString& text) {
        const auto p = parse(text);
        return p ? std::trunc(*p) : 50.0L;
    };
    auto index = [](const QString& text) {
        bool ok = false;
        const int i = text.trimmed().toInt(&ok);
        return ok ? i : 0;
    };
    for (size_t c = 0; c < 2; ++c) {
        Side& s = sides_[c];
        const int at = int(c) * 7;
        s.enabled->setChecked(v.value(at) == "1");
        // If both flags are "1", the dB button is set last and stays chosen, since the two buttons
        // exclude each other.
        if (v.value(at + 1) == "1") s.percent->setChecked(true);
        if (v.value(at + 3) == "1") s.db->setChecked(true);
        s.percentEdit->setPosition(position(v.value(at + 2)));
        s.dbEdit->setPosition(position(v.value(at + 4)));
        s.frequency->setEditText(v.value(at + 5));
        s.wave->setCurrentIndex(std::clamp(index(v.value(at + 6)), 0, s.wave->count() - 1));
    }
    EditDurationTime->setText(v.value(14));
    // The insert method is restored only while its list is enabled, so the forced "start" that
    // prepare sets for an empty document is kept.
    if (ComboBoxInsertMethod->isEnabled())
        ComboBoxInsertMethod->setCurrentIndex(std::clamp(index(v.value(15)), 0, ComboBoxInsertMethod->count() - 1));
}

void TDlgSimpleTone::ApplyDefaults() { restore(storedValues(kValueCount)); }

void TDlgSimpleTone::StoreDefaults() { storeValues(values()); }

// Only the chosen volume measure is parsed; the checks run whether or not the channel is enabled.
// At 44100 Hz the highest frequency accepted is 22050.
bool TDlgSimpleTone::readSide(int c, Tone& tone) {
    const Side& s = sides_[size_t(c)];
    const bool left = c == 0;
    tone.enabled = s.enabled->isChecked();
    if (s.percent->isChecked()) {
        const auto p = parse(s.percentEdit->Text());
        if (!p) {
            showParameterError(left ? QStringLiteral("左通道音量百分比设置错误")
                                    : QStringLiteral("右通道音量百分比设置错误"));
            return false;
        }
        tone.volume = double(*p / 100);
    } else {
        const auto d = parse(s.dbEdit->Text());
        if (!d) {
            showParameterError(left ? QStringLiteral("左通道音量分贝设置错误")
                                    : QStringLiteral("右通道音量分贝设置错误"));
            return false;
        }
        tone.volume = double(DBToRatio(*d));
    }
    const auto f = parse(s.frequency->currentText());
    if (!f) {
        showParameterError(left ? QStringLiteral("左通道频率设置错误") : QStringLiteral("右通道频率设置错误"));
        return false;
    }
    if (*f > document()->Format.SamplesPerSec * 0.5L) {
        showParameterError(QStringLiteral("根据Nyquist原理，产生的频率不能超过采样频率的一半。"));
        return false;
    }
    tone.frequency = double(*f);
    tone.wave = std::max(s.wave->currentIndex(), 0);
    return true;
}

void TDlgSimpleTone::ButtonOKClick() {
    const TWaveObjectInfoAndData& d = *document();
    const bool stereo = d.Format.Channels == 2;
    std::array<Tone, 2> tones{};
    // The right side is read only for stereo, so a mono document ignores any errors in its
    // disabled panel.
    if (!readSide(0, tones[0]) || (stereo && !readSide(1, tones[1]))) return closeAfterOk();
    const bool inserting = d.Region.SelLength == 0;
    const auto duration = parse(EditDurationTime->Text());
    // The duration must parse even when overwriting, but its range of 0 < d ≤ 100 is checked only
    // when inserting.
    if (!duration || (inserting && (*duration <= 0 || *duration > 100))) {
        showParameterError(QStringLiteral("持续时间设置错误"));
        return closeAfterOk();
    }
    if (inserting)
        insert(tones, double(*duration), ComboBoxInsertMethod->isEnabled() ? ComboBoxInsertMethod->currentIndex() : 1);
    else
        overwrite(tones);
    closeAfterOk();
}

// The generators of the enabled channels.
struct TDlgSimpleTone::Generators {
    std::array<TToneGenerator, 2> tone;
    std::array<TBaseToneGenerator*, 2> used{};
    std::vector<int32_t> area;
};

bool TDlgSimpleTone::setUp(Generators& g, const std::array<Tone, 2>& tones) {
    const TWaveFormatRecord& format = document()->Format;
    // The output area is part of the generators' set-up; nothing here fills it.
    g.area.assign(std::max<uint32_t>(format.AvgBytesPerSec, 1), 0);
    for (size_t c = 0; c < 2; ++c) {
        // The right channel is skipped for mono even when its box is checked.
        if (!tones[c].enabled || (c == 1 && format.Channels != 2)) continue;
        TToneGenerator& t = g.tone[c];
        // The set-up steps are chained with ||, so the first one that fails stops the chain and
        // shows a single error.
        if (!t.SelectType(tones[c].wave) || !t.SetFormat(format.SamplesPerSec, format.BitsPerSample) ||
            !t.SetParams(tones[c].frequency, 0, tones[c].volume, maxAmplitude()) ||
            !t.SetBuffer(g.area.data(), int32_t(g.area.size())) || !t.Prepare()) {
            showParameterError(QStringLiteral("初始化频率发生器失败！"));
            return false;
        }
        g.used[c] = &t;
    }
    return true;
}

void TDlgSimpleTone::overwrite(std::array<Tone, 2>& tones) {
    Generators g;
    if (!setUp(g, tones)) return;
    ToneFrames frames(frameShape(), g.used, false);
    runEffect([&] { return walkSelection(link(), frames); });
    // Stopped with undo declined: the overwritten part stays, and the document counts as changed.
}

// The length is checked again in bytes: zero bytes, or a total longer than the document can hold,
// gives the duration error before anything changes.
void TDlgSimpleTone::insert(std::array<Tone, 2>& tones, double duration, int method) {
    TWaveObjectInfoAndData& d = link().document();
    const int64_t bytes = bytesForSeconds(d.Format, duration);
    if (bytes <= 0 || !fitsDocument(int64_t(d.DataLength) + bytes)) {
        showParameterError(QStringLiteral("持续时间设置错误"));
        return;
    }
    Generators g;
    if (!setUp(g, tones)) return;
    ToneFrames frames(frameShape(), g.used, true);
    // wasEmpty is taken from the view before inserting, because the view is reset afterwards only
    // in that case.
    const bool wasEmpty = d.View.ViewLength == 0;
    const uint32_t oldLength = d.DataLength;
    InsertRequest request;
    request.at = method == 1 ? 0 : method == 2 ? oldLength : d.Region.SelStart;
    request.length = uint32_t(bytes);
    request.undoCaption = kCaption.toStdString();
    const uint32_t frame = d.Format.BlockAlign;
    int32_t lastPercent = 0;
    // Progress is reported once per frame only when the percent value changes, to avoid a host
    // call on every frame. A true return from ProgressUpdate makes fill return false, which stops
    // the insert. frames receives each frame's byte offset within the inserted range.
    request.fill = [&](uint8_t* out, uint32_t count, uint32_t offset) {
        for (uint32_t i = 0; i < count; i += frame) {
            const int32_t percent = sdk::percentOf(int64_t(offset + i), bytes);
            if (percent != lastPercent) {
                if (link().progress().ProgressUpdate(percent)) return false;
                lastPercent = percent;
            }
            frames(out + i, offset + i);
        }
        return true;
    };
    LengthChangeResult done;
    {
        // The busy dialog is scoped to the insert alone, so the error message and the view changes
        // come after it closes.
        BusyDialog busy(*this, link(), (kCaption + QStringLiteral("...")).toStdString());
        link().progress().setPosition(0);
        done = insertRange(link(), request);
    }
    FResult = done.result;
    if (!done.failure.empty()) showParameterError(qs(done.failure));
    if (FResult != prOK) return;
    // A document that had no data now shows all of its new data.
    if (wasEmpty) {
        d.View.ViewStart = 0;
        d.View.ViewEnd = d.View.ViewLength = d.DataLength;
    }
    // After inserting into an empty document or at the start or end, the selection is collapsed to
    // the insert position (0 for an empty document) and the host is told. At the cursor (method
    // 0), the region is left as it is.
    if (wasEmpty || method != 0) {
        d.Region.SelStart = d.Region.SelEnd = wasEmpty ? 0 : request.at;
        d.Region.SelLength = 0;
        (void)notifyRegionAndView(link().host(), d);
    }
}

} // namespace velmor::filters
