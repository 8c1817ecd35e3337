/*
 * Builds the Musepack options dialog and moves a TMPCEncodeOptions record into its controls and
 * back. The constructor lays out five tab pages from text tables, with every control starting at
 * the default record's values. SetControls and ReadControls are the two directions of the
 * transfer. Execute passes them, with ReadOptions and WriteOptions, to codecs::ExecuteWithPresets,
 * so presets and last-used values travel through the same record. Each expert page has a check box
 * whose toggle greys or enables the other widgets on that page, and translate() swaps in the
 * Chinese texts by object name after construction.
 */
#include "TDlgEncodeMPC.h"

#include "CodecLanguage.h"
#include "CodecOptionsSide.h"
#include "CodecPresets.h"
#include "CodecWidgets.h"
#include "MpcOptions.h"
#include "THyperLink.h"
#include "TPresetManagerPro.h"
#include "TTagPage.h"
#include "TTrackBarSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace velmor::brannock {

namespace {

// Section of the plug-in's options file where Execute keeps presets and last-used values.
const QString kSection = QStringLiteral("Encode");
const QString kMusepackHome = QStringLiteral("https://www.musepack.net/");

// The row index is the Profile number: the constructor makes radio button i from row i and
// ReadControls stores the checked button's index, so reordering rows changes what a stored profile
// means. Column 0 is English, column 1 Chinese.
const char* const kProfiles[7][2] = {
    {"telephone-lowest quality        -( 32... 48 kbps)", "最低质量(telephone)-( 32... 48 kbps)"},
    {"thumb    -low quality/internet  -( 58... 86 kbps)", "低质量  (thumb)    -( 58... 86 kbps)"},
    {"radio    -medium (MP3) quality  -(112...152 kbps)", "较低质量(radio)    -(112...152 kbps)"},
    {"standard -high quality (default)-(142...184 kbps)", "标准    (standard) -(142...184 kbps)"},
    {"xtreme   -extreme high quality  -(168...212 kbps)", "高质量  (xtreme)   -(168...212 kbps)"},
    {"insane   -extreme high quality  -(232...268 kbps)", "极高质量(insane)   -(232...268 kbps)"},
    {"braindead-extreme high quality  -(232...278 kbps)", "最高质量(braindead)-(232...278 kbps)"},
};

// The combo box's item index is stored as LTQType, so row order is the stored value; translate()
// rewrites the six items by the same index.
const char* const kLTQTypes[6][2] = {
    {"ISO threshold in quiet (not recommended)", "ISO 静音阀值（不建议）"},
    {"More sensitive threshold in quiet (Buschmann)", "较敏感静音阀值(Buschmann)"},
    {"Even more sensitive threshold in quiet (Filburt)", "更敏感静音阀值(Filburt)"},
    {"Klemm", "Klemm"},
    {"Buschmann-Klemm Mix", "Buschmann-Klemm 混合"},
    {"Minimum of Klemm and Buschmann (Default)", "取 Klemm 和 Buschmann 的最小值（默认）"},
};

// Labels, static texts and check boxes: object name, English text, Chinese text (nullptr: the English stays).
struct Text {
    // Must equal the object name the widget was given, because englishOf finds the English text by
    // it and translate() finds the widget by it.
    const char* Name;
    const char* English;
    const char* Chinese;
};

// englishOf searches this table for label and check-box texts, and translate() walks it for the
// Chinese texts.
const Text kTexts[] = {
    {"LabelMTQuality", "Quality:", "质量："},
    {"LabelMTNMT", "Noise masks Tone Ratio:", "噪音屏蔽声音比："},
    {"LabelMTTMN", "Tone masks Noise Ratio:", "声音屏蔽噪音比："},
    {"LabelMTPNS", "PNS Threshold:", "PNS阀值："},
    {"CheckBoxMTEnableMT", "Enable Masking Thresholds settings", "使用屏蔽阀值设置"},
    {"StaticTextMTQuality", "0-10, default 5", "0～10，默认5"},
    {"StaticTextMTNMT", "dB, default 6.5", "dB（分贝），默认6.5"},
    {"StaticTextMTTMN", "dB, default 18.0", "dB（分贝），默认18.0"},
    {"StaticTextMTPNS", "dB, default 0.0", "dB（分贝），默认0.0"},
    {"LabelABBandwidth", "Bandwidth:", "带宽："},
    {"LabelABminSMR", "Minimum Signal Mask Ratio:", "最小信号屏蔽比："},
    {"LabelABLTQX", "Level of Quiet Threshold:", "静音阀值级别："},
    {"LabelABLTQYY", "High Frequency roll-off:", "高频滚动："},
    {"LabelABLTQ_Gain", "Level of Quiet Threshold Gain:", "静音阀值增益级别："},
    {"LabelABLTQ_Max", "Level of Quiet Threshold Max:", "静音最大阀值级别："},
    {"LabelABLTQ_Var", "Level of Adaptive Quiet Threshold:", "适应性静音阀值级别："},
    {"LabelABtmpMask", "Exploit Postmasking:", "开发性后屏蔽："},
    {"CheckBoxABEnableAB", "Enable ATH/Bandwidth settings", "使用ATH/带宽设置"},
    {"StaticTextABBandwidth", "Hz, for hearing not sampling.", "Hz（赫兹），听觉频率，不是采样频率"},
    {"StaticTextABminSMR", "dB, default 1.0", "dB（分贝），默认1.0"},
    {"StaticTextABLTQYY", "00...99: (00:+30 dB, 99:-30 dB @20 kHz", nullptr},
    {"StaticTextABLTQ_Gain", "dB, default 0.0", "dB（分贝），默认0.0"},
    {"StaticTextABLTQ_Max", "dB, default 76.0", "dB（分贝），默认76.0"},
    {"StaticTextABLTQ_Var", "0:off, 1:on, default 1", "0：关，1：开，默认1"},
    {"StaticTextABtmpMask", "0:off, 1:on, default 1", "0：关，1：开，默认1"},
    {"LabelStuffMS", "Mid/Side Stereo:", "中/边立体声："},
    {"LabelStuffMSIntro",
     "0: off, 1: reduced, 2: on, 3: decoupled, 10: enhanced 1.5/3 dB, 11: 2/6 dB, 12: 2.5/9 dB, 13: 3/12 dB, 15: "
     "3/oo dB (default: 11)",
     "0：关；1：削减；2：开；3：解耦；10：增强1.5/3 dB（分贝）；11：2/6 dB；12：2.5/9 dB；13：3/12 dB；15：3/无穷 dB "
     "（默认：11）"},
    {"LabelStuffANS", "Adaptive Noise Shaping Order:", "适应性噪音修整次序："},
    {"LabelStuffCVD", "Clear Voice Detection:", "纯语音检测："},
    {"LabelStuffShortTHR", "Short FFT threshold:", "短快速傅立叶变换FFT阀值："},
    {"LabelStuffTransdet", "Slew rate for transient detection:", "瞬时检测回转率："},
    {"LabelStuffminVal", "Calcualtion of MinVal:", "MinVal计算方式："},
    {"CheckBoxStuffEnableStuff", "Enable Stuff settings", "使用质量设置"},
    {"StaticTextStuffANS", "0: off, 1...6: on, default 6", "0：关；1～6：开；默认：6"},
    {"StaticTextStuffCVD", "0: off, 1: on, 2: dual, default 2", "0：关；1：开；2：双重；默认：2"},
    {"StaticTextStuffShortTHR", "default 5.0", "默认5.0"},
    {"StaticTextStuffTransdet", "default 100.0", "默认100.0"},
    {"StaticTextStuffminVal", "1: Buschmann, 2,3: Klemm", nullptr},
    {"CheckBoxStuffXLevel", "use alternative filterbank clipping solving strategy", "使用选择性的滤波器组削波解决策略"},
};

// Linear search by C-string comparison; a name missing from kTexts gives an empty string, so a
// misspelt key shows a blank label with no error.
QString englishOf(const char* name) {
    for (const Text& t : kTexts)
        if (qstrcmp(t.Name, name) == 0) return QString::fromUtf8(t.English);
    return {};
}

// Creates a label on page with the English text from kTexts and sets its object name to name,
// which translate() later looks up.
QLabel* label(QWidget* page, const char* name) {
    auto* l = codecs::Named(new QLabel(englishOf(name), page), name);
    return l;
}

// A number the user left unreadable gives the options' default instead of the track bar's
// position, as the header rule requires.
double readBack(const TTrackBarSpinEdit* e, double defaultValue) {
    return e->lastTextInvalid() ? defaultValue : double(e->Position());
}
// Rounds the position to the nearest integer, e.g. a position of 5.6 reads back as 6 and 5.4 as 5,
// before falling back to the default on unreadable text.
int readBackInt(const TTrackBarSpinEdit* e, int defaultValue) {
    return e->lastTextInvalid() ? defaultValue : int(std::lround(double(e->Position())));
}

} // namespace

// Sets up one numeric edit: integer or real value type, range, step, and the default value used
// both as the reset position and as the starting position.
TTrackBarSpinEdit* TDlgEncodeMPC::spin(QWidget* sheet, const char* name, bool real, double min, double max, double step,
                                       double defaultValue) {
    auto* e = codecs::Named(new TTrackBarSpinEdit(sheet), name);
    e->setValueType(real ? vtFloat : vtInt);
    // One decimal shown, matching the 0.1 steps the real edits use.
    if (real) e->setDigits(1);
    e->setMin(min);
    e->setMax(max);
    e->setIncrement(step);
    e->setDefaultPosition(defaultValue);
    e->setPosition(defaultValue);
    e->setMinimumWidth(90);
    return e;
}

// The tabs are added in the order General, Masking Thresholds, ATH/Bandwidth, Stuff, Tag;
// translate() renames them by index 0 to 4 in that order.
TDlgEncodeMPC::TDlgEncodeMPC(Prompts& prompts, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgEncodeMPC"));
    setWindowTitle(QStringLiteral("MPC Options"));
    PageControl = codecs::Named(new QTabWidget(this), "PageControl");
    TabSheetGeneral = codecs::AddPage(PageControl, "TabSheetGeneral", QStringLiteral("General"));
    TabSheetMaskingThresholds =
        codecs::AddPage(PageControl, "TabSheetMaskingThresholds", QStringLiteral("Masking Thresholds"));
    TabSheetATHBandwidth = codecs::AddPage(PageControl, "TabSheetATHBandwidth", QStringLiteral("ATH/Bandwidth"));
    TabSheetStuff = codecs::AddPage(PageControl, "TabSheetStuff", QStringLiteral("Stuff"));
    TabSheetTag = codecs::AddPage(PageControl, "TabSheetTag", QStringLiteral("Tag"));
    // A default record; every spin's starting and default value and every fallback in ReadControls
    // comes from the same member initializers.
    const TMPCEncodeOptions d;

    // General.
    RadioGroupGeneralProfiles =
        codecs::Named(new QGroupBox(QStringLiteral("&Profiles:"), TabSheetGeneral), "RadioGroupGeneralProfiles");
    auto* profiles = new QVBoxLayout(RadioGroupGeneralProfiles);
    QFont fixed = font();
    fixed.setStyleHint(QFont::Monospace);
    // Not a literal: Qt's global font cache keeps the family, and a literal's text lies in this library, which the
    // host may unload before the cache goes.
    fixed.setFamily(QString::fromLatin1("Monospace"));
    // Seven buttons, one per kProfiles row, named with suffixes 0 to 6.
    for (int i = 0; i < 7; ++i) {
        RadioProfiles[size_t(i)] = new QRadioButton(QString::fromUtf8(kProfiles[i][0]), RadioGroupGeneralProfiles);
        RadioProfiles[size_t(i)]->setObjectName(QStringLiteral("RadioGroupGeneralProfiles%1").arg(i));
        RadioProfiles[size_t(i)]->setFont(fixed); // the items line up in columns
        profiles->addWidget(RadioProfiles[size_t(i)]);
    }
    (new QVBoxLayout(TabSheetGeneral))->addWidget(RadioGroupGeneralProfiles);

    // A page of rows: label, control, note.
    auto rows = [](QWidget* sheet) {
        // Column 2, the notes, takes the spare width, so labels and controls keep their natural
        // size.
        auto* grid = new QGridLayout(sheet);
        grid->setColumnStretch(2, 1);
        return grid;
    };
    // A row: "Label<key>", the control, and where it has one its note "StaticText<key>".
    auto row = [](QGridLayout* grid, const std::string& key, QWidget* control, bool note = true) {
        QWidget* sheet = grid->parentWidget();
        // Each call appends a new row under the rows already added, so rows appear in call order.
        const int r = grid->rowCount();
        // Label names are "Label" plus key and must exist in kTexts, otherwise englishOf gives an
        // empty text.
        grid->addWidget(label(sheet, ("Label" + key).c_str()), r, 0);
        grid->addWidget(control, r, 1);
        if (note) grid->addWidget(label(sheet, ("StaticText" + key).c_str()), r, 2);
    };
    // A check box over the page's whole width.
    auto wide = [](QGridLayout* grid, const char* name) {
        auto* box = codecs::Named(new QCheckBox(englishOf(name), grid->parentWidget()), name);
        // Spans all three columns of a new row.
        grid->addWidget(box, grid->rowCount(), 0, 1, 3);
        return box;
    };

    // Masking thresholds.
    QWidget* mt = TabSheetMaskingThresholds;
    QGridLayout* mtRows = rows(mt);
    // Integer 0 to 10, step 1; the real edits of this page take 0 to 96 in steps of 0.1.
    EditMTQuality = spin(mt, "EditMTQuality", false, 0, 10, 1, d.Quality);
    EditMTNMT = spin(mt, "EditMTNMT", true, 0, 96, 0.1, d.NMT);
    EditMTTMN = spin(mt, "EditMTTMN", true, 0, 96, 0.1, d.TMN);
    EditMTPNS = spin(mt, "EditMTPNS", true, 0, 96, 0.1, d.PNS);
    row(mtRows, "MTQuality", EditMTQuality);
    row(mtRows, "MTNMT", EditMTNMT);
    row(mtRows, "MTTMN", EditMTTMN);
    row(mtRows, "MTPNS", EditMTPNS);
    CheckBoxMTEnableMT = wide(mtRows, "CheckBoxMTEnableMT");
    // A stretching empty row under the last one keeps the rows at the top of the page.
    mtRows->setRowStretch(mtRows->rowCount(), 1);

    // ATH/bandwidth.
    QWidget* ab = TabSheetATHBandwidth;
    QGridLayout* abRows = rows(ab);
    // Integer 0 to 22000 in steps of 100.
    EditABBandwidth = spin(ab, "EditABBandwidth", false, 0, 22000, 100, d.Bandwidth);
    EditABminSMR = spin(ab, "EditABminSMR", true, 0, 96, 0.1, d.MinSMR);
    // Items go in in kLTQTypes order, so the item index is the LTQType value.
    ComboBoxABLTQX = codecs::Named(new QComboBox(ab), "ComboBoxABLTQX");
    for (const auto& item : kLTQTypes) ComboBoxABLTQX->addItem(QString::fromUtf8(item[0]));
    EditABLTQYY = spin(ab, "EditABLTQYY", false, 0, 99, 1, d.LTQRollOff);
    EditABLTQ_Gain = spin(ab, "EditABLTQ_Gain", true, 0, 96, 0.1, d.LTQGain);
    EditABLTQ_Max = spin(ab, "EditABLTQ_Max", true, 0, 96, 0.1, d.LTQMax);
    EditABLTQ_Var = spin(ab, "EditABLTQ_Var", false, 0, 1, 1, d.LTQVar);
    EditABtmpMask = spin(ab, "EditABtmpMask", false, 0, 1, 1, d.TmpMask);
    row(abRows, "ABBandwidth", EditABBandwidth);
    row(abRows, "ABminSMR", EditABminSMR);
    // This row has no note: the combo box spans columns 1 and 2.
    const int ltqRow = abRows->rowCount();
    abRows->addWidget(label(ab, "LabelABLTQX"), ltqRow, 0);
    abRows->addWidget(ComboBoxABLTQX, ltqRow, 1, 1, 2);
    row(abRows, "ABLTQYY", EditABLTQYY);
    row(abRows, "ABLTQ_Gain", EditABLTQ_Gain);
    row(abRows, "ABLTQ_Max", EditABLTQ_Max);
    row(abRows, "ABLTQ_Var", EditABLTQ_Var);
    row(abRows, "ABtmpMask", EditABtmpMask);
    CheckBoxABEnableAB = wide(abRows, "CheckBoxABEnableAB");
    abRows->setRowStretch(abRows->rowCount(), 1);

    // Other settings.
    QWidget* st = TabSheetStuff;
    QGridLayout* stRows = rows(st);
    // MS takes 0 to 15; its meaning per value is in the word-wrapped intro below, which spans the
    // whole width instead of a note.
    EditStuffMS = spin(st, "EditStuffMS", false, 0, 15, 1, d.MS);
    EditStuffANS = spin(st, "EditStuffANS", false, 0, 6, 1, d.ANS);
    EditStuffCVD = spin(st, "EditStuffCVD", false, 0, 2, 1, d.CVD);
    EditStuffShortTHR = spin(st, "EditStuffShortTHR", true, 0, 1000, 0.1, d.ShortThr);
    EditStuffTransdet = spin(st, "EditStuffTransdet", true, 0, 1000, 0.1, d.TransDet);
    EditStuffminVal = spin(st, "EditStuffminVal", false, 0, 3, 1, d.MinVal);
    row(stRows, "StuffMS", EditStuffMS, false);
    QLabel* intro = label(st, "LabelStuffMSIntro");
    intro->setWordWrap(true);
    stRows->addWidget(intro, stRows->rowCount(), 0, 1, 3);
    row(stRows, "StuffANS", EditStuffANS);
    row(stRows, "StuffCVD", EditStuffCVD);
    row(stRows, "StuffShortTHR", EditStuffShortTHR);
    row(stRows, "StuffTransdet", EditStuffTransdet);
    row(stRows, "StuffminVal", EditStuffminVal);
    // XLevel goes on the same sheet as the Stuff switch, so switchClick greys it with the rest of
    // the page.
    CheckBoxStuffXLevel = wide(stRows, "CheckBoxStuffXLevel");
    CheckBoxStuffEnableStuff = wide(stRows, "CheckBoxStuffEnableStuff");
    stRows->setRowStretch(stRows->rowCount(), 1);

    // The tag controls fill the Tag tab; ReadControls and SetControls reach them only through
    // TagPage.
    TagPage = new codecs::TTagPage(TabSheetTag, {.Prefix = "Tag", .GenreChoices = false});

    // Presets, buttons, link.
    HyperLink1 = codecs::Named(new THyperLink(QStringLiteral("Musepack"), this), "HyperLink1");
    HyperLink1->setUrl(kMusepackHome);
    // Builds the presets list, the OK, Cancel and Help buttons and places the link beside the
    // tabs; the dialog keeps pointers to them.
    const codecs::TCodecOptionsSide side = codecs::BuildCodecOptionsSide(*this, prompts, PageControl, HyperLink1);
    PresetManagerPro = side.Presets;
    ButtonOK = side.OK;
    ButtonCancel = side.Cancel;
    ButtonHelp = side.Help;

    // Each switch passes itself, so switchClick knows which page to grey.
    for (QCheckBox* s : {CheckBoxMTEnableMT, CheckBoxABEnableAB, CheckBoxStuffEnableStuff})
        connect(s, &QCheckBox::toggled, this, [this, s] { switchClick(s); });
    // Adding a preset stores the current controls; clicking one in the list loads it into the
    // controls.
    PresetManagerPro->setButtonAddOnClick([this](TPresetManagerPro&) { addPresetValues(); });
    PresetManagerPro->setListBoxOnClick([this](TPresetManagerPro&) { presetClicked(); });
    // Runs after every widget exists, because it finds labels and check boxes by object name.
    if (codecs::UseChinese()) translate();
}

// Replaces every visible English text by its Chinese one; called once, after the constructor has
// built the widgets.
void TDlgEncodeMPC::translate() {
    codecs::TranslateCodecOptionsSide(*this, {PresetManagerPro, ButtonOK, ButtonCancel, ButtonHelp},
                                      QStringLiteral("MPC 编码选项"));
    const char* const tabs[] = {"质量设置", "屏蔽阀值", "ATH/带宽", "质量设置", "标记"};
    // Indexes follow the order in which the constructor added the tabs.
    for (int i = 0; i < 5; ++i) PageControl->setTabText(i, QString::fromUtf8(tabs[i]));
    RadioGroupGeneralProfiles->setTitle(QStringLiteral("预定义设置"));
    QFont profileFont = RadioProfiles[0]->font();
    // The same font with a pixel size of 14 goes to all seven profile buttons.
    profileFont.setPixelSize(14);
    for (size_t i = 0; i < RadioProfiles.size(); ++i) {
        RadioProfiles[i]->setText(QString::fromUtf8(kProfiles[i][1]));
        RadioProfiles[i]->setFont(profileFont);
    }
    for (int i = 0; i < 6; ++i) ComboBoxABLTQX->setItemText(i, QString::fromUtf8(kLTQTypes[i][1]));
    // Rows with no Chinese text keep their English; only labels and check boxes are retitled,
    // whatever else carries the name.
    for (const Text& t : kTexts) {
        if (!t.Chinese) continue;
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(t.Name));
        if (auto* l = qobject_cast<QLabel*>(w)) l->setText(QString::fromUtf8(t.Chinese));
        if (auto* b = qobject_cast<QCheckBox*>(w)) b->setText(QString::fromUtf8(t.Chinese));
    }
}

void TDlgEncodeMPC::switchClick(QCheckBox* switchBox) {
    // The switch's parent is the tab sheet, as wide() creates it on the grid's parent widget.
    QWidget* sheet = switchBox->parentWidget();
    const bool on = switchBox->isChecked();
    // A disabled label or control is drawn in the grey text colour.
    for (QWidget* w : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != switchBox) w->setEnabled(on);
}

// A profile outside 0 to 6 checks button 3, e.g. Profile 9 shows "standard"; LTQType is clamped to
// 0 to 5, so 8 selects item 5.
void TDlgEncodeMPC::SetControls(const TMPCEncodeOptions& o) {
    const int profile = o.Profile >= 0 && o.Profile < 7 ? o.Profile : 3;
    RadioProfiles[size_t(profile)]->setChecked(true);
    EditMTQuality->setPosition(o.Quality);
    EditMTNMT->setPosition(o.NMT);
    EditMTTMN->setPosition(o.TMN);
    EditMTPNS->setPosition(o.PNS);
    CheckBoxMTEnableMT->setChecked(o.EnableMaskingThresholds);
    EditABBandwidth->setPosition(o.Bandwidth);
    EditABminSMR->setPosition(o.MinSMR);
    ComboBoxABLTQX->setCurrentIndex(std::clamp(o.LTQType, 0, 5));
    EditABLTQYY->setPosition(o.LTQRollOff);
    EditABLTQ_Gain->setPosition(o.LTQGain);
    EditABLTQ_Max->setPosition(o.LTQMax);
    EditABLTQ_Var->setPosition(o.LTQVar);
    EditABtmpMask->setPosition(o.TmpMask);
    CheckBoxABEnableAB->setChecked(o.EnableATHBandwidth);
    EditStuffMS->setPosition(o.MS);
    EditStuffANS->setPosition(o.ANS);
    EditStuffCVD->setPosition(o.CVD);
    EditStuffShortTHR->setPosition(o.ShortThr);
    EditStuffTransdet->setPosition(o.TransDet);
    EditStuffminVal->setPosition(o.MinVal);
    CheckBoxStuffXLevel->setChecked(o.XLevel);
    CheckBoxStuffEnableStuff->setChecked(o.EnableStuff);
    // setChecked emits toggled only when the state changes, so the pages are greyed here
    // explicitly to match the loaded switches.
    for (QCheckBox* s : {CheckBoxMTEnableMT, CheckBoxABEnableAB, CheckBoxStuffEnableStuff}) switchClick(s);
    TagPage->SetControls(o.UseTag, o.Tag);
}

// Starts Profile at the default 3, then takes the index of the checked button; if none is checked,
// 3 stays.
void TDlgEncodeMPC::ReadControls(TMPCEncodeOptions& o) const {
    const TMPCEncodeOptions d;
    o.Profile = d.Profile;
    for (size_t i = 0; i < RadioProfiles.size(); ++i)
        if (RadioProfiles[i]->isChecked()) o.Profile = int(i);
    o.Quality = readBackInt(EditMTQuality, d.Quality);
    o.NMT = readBack(EditMTNMT, d.NMT);
    o.TMN = readBack(EditMTTMN, d.TMN);
    o.PNS = readBack(EditMTPNS, d.PNS);
    o.EnableMaskingThresholds = CheckBoxMTEnableMT->isChecked();
    o.Bandwidth = readBackInt(EditABBandwidth, d.Bandwidth);
    o.MinSMR = readBack(EditABminSMR, d.MinSMR);
    // An index of -1, meaning no item is selected, falls back to the default type.
    o.LTQType = ComboBoxABLTQX->currentIndex() >= 0 ? ComboBoxABLTQX->currentIndex() : d.LTQType;
    o.LTQRollOff = readBackInt(EditABLTQYY, d.LTQRollOff);
    o.LTQGain = readBack(EditABLTQ_Gain, d.LTQGain);
    o.LTQMax = readBack(EditABLTQ_Max, d.LTQMax);
    o.LTQVar = readBackInt(EditABLTQ_Var, d.LTQVar);
    o.TmpMask = readBackInt(EditABtmpMask, d.TmpMask);
    o.EnableATHBandwidth = CheckBoxABEnableAB->isChecked();
    o.MS = readBackInt(EditStuffMS, d.MS);
    o.ANS = readBackInt(EditStuffANS, d.ANS);
    o.CVD = readBackInt(EditStuffCVD, d.CVD);
    o.ShortThr = readBack(EditStuffShortTHR, d.ShortThr);
    o.TransDet = readBack(EditStuffTransdet, d.TransDet);
    o.MinVal = readBackInt(EditStuffminVal, d.MinVal);
    o.XLevel = CheckBoxStuffXLevel->isChecked();
    o.EnableStuff = CheckBoxStuffEnableStuff->isChecked();
    o.UseTag = TagPage->UseTag();
    TagPage->ReadTexts(o.Tag);
}

// Reads the current controls into a fresh record and stores it as the new preset's values.
void TDlgEncodeMPC::addPresetValues() {
    TMPCEncodeOptions now;
    ReadControls(now);
    WriteOptions(now, codecs::NewPresetWriter(*PresetManagerPro).Value);
}

// Starts from a default record, lays the clicked preset's values over it and shows the result in
// the controls.
void TDlgEncodeMPC::presetClicked() {
    TMPCEncodeOptions chosen;
    ReadOptions(chosen, codecs::ClickedPresetReader(*PresetManagerPro).Value);
    SetControls(chosen);
}

// Hands the show sequence to ExecuteWithPresets with four callbacks for loading last-used values,
// filling the controls, reading them back and storing them.
bool TDlgEncodeMPC::Execute(TMPCEncodeOptions& options, const std::array<bool, codecs::kTagLists.size()>& taken,
                            const QString& iniFile) {
    // Copied before ReadLastUsed overwrites options.Tag, so the document's tags are still
    // available to KeepTakenTags.
    const TTag fromDocument = options.Tag;
    return codecs::ExecuteWithPresets(
        *this, *PresetManagerPro, iniFile, kSection,
        {.ReadLastUsed =
             [&](const codecs::TPresetReader& r) {
                 ReadOptions(options, r.Value);
                 // Must run after ReadOptions: for each field marked in taken, the document's tag
                 // replaces the last-used one.
                 codecs::KeepTakenTags(options.Tag, fromDocument, taken);
             },
         .SetControls = [&] { SetControls(options); },
         .ReadControls = [&] { ReadControls(options); },
         .Write = [&](const codecs::TPresetWriter& w) { WriteOptions(options, w.Value); }});
}

} // namespace velmor::brannock
