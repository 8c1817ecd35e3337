/*
 * Builds and runs the file-information dialog. It has a grid of general facts, a format page to
 * relabel the rate, channels and bits, and a RIFF page that edits one text list per tag through a
 * memo. Execute copies its arguments into members and FormShow loads them into the controls before
 * the modal run. The memo always shows lists_[currentRow_ - 1]; commitMemo writes it back there
 * when the row changes and when OK is pressed. Only after OK are Format and the caller's lists
 * overwritten.
 */
#include "TDlgSampleInfo.h"

#include "EngineCaptions.h"
#include "FormatEntry.h"
#include "HelpPages.h"
#include "Length2Time.h"
#include "Prompts.h"
#include "RiffInfoTable.h"
#include "TypedRate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmor {

namespace {

// The explicit length is passed, so the view needs no terminating zero.
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The memo's lines as a list of lines: no text is no line, and a final line break starts no new one.
QStringList linesOf(const QString& text) {
    // For example, "a\nb\n" gives the two lines "a" and "b".
    if (text.isEmpty()) return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QGroupBox* radioGroup(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* column = new QVBoxLayout(box);
    for (QRadioButton* b : {first, second}) {
        b->setParent(box);
        column->addWidget(b);
    }
    // The button group belongs to the box and ties the two buttons into one exclusive choice.
    auto* group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

} // namespace

TDlgSampleInfo::TDlgSampleInfo(Prompts& prompts, QWidget* parent, std::function<QDate()> today)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      prompts_(prompts), today_(today ? std::move(today) : std::function<QDate()>(&QDate::currentDate)) {
    setObjectName(QStringLiteral("DlgSampleInfo"));
    setWindowTitle(QStringLiteral("样本文件信息"));
    auto* column = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), "PageControl");
    column->addWidget(PageControl, 1);

    TabSheetGeneralInfo = named(new QWidget, "TabSheetGeneralInfo");
    // A fixed 6 by 2 grid that FormShow refills on each run. Editing is turned off so the facts
    // are read-only.
    StringGridInfo = named(new QTableWidget(6, 2, TabSheetGeneralInfo), "StringGridInfo");
    StringGridInfo->horizontalHeader()->hide();
    StringGridInfo->verticalHeader()->hide();
    StringGridInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridInfo->horizontalHeader()->setStretchLastSection(true);
    StringGridInfo->setColumnWidth(0, 90);
    (new QVBoxLayout(TabSheetGeneralInfo))->addWidget(StringGridInfo);
    PageControl->addTab(TabSheetGeneralInfo, QStringLiteral("通常信息"));

    TabSheetFormatInfo = named(new QWidget, "TabSheetFormatInfo");
    auto* format = new QGridLayout(TabSheetFormatInfo);
    auto* rate = new QGroupBox(QStringLiteral("采样频率(&F)"), TabSheetFormatInfo);
    auto* rateColumn = new QVBoxLayout(rate);
    EditFrequency = named(new QLineEdit(rate), "EditFrequency");
    LstBoxFrequency = named(new QListWidget(rate), "LstBoxFrequency");
    LstBoxFrequency->addItems(sampleInfoRates());
    LstBoxFrequency->setFixedWidth(110);
    rateColumn->addWidget(EditFrequency);
    rateColumn->addWidget(LstBoxFrequency, 1);
    format->addWidget(rate, 0, 0, 2, 1);
    RdoBtnMono = named(new QRadioButton(QStringLiteral("单声道(&M)")), "RdoBtnMono");
    RdoBtnStereo = named(new QRadioButton(QStringLiteral("双声道(&S)")), "RdoBtnStereo");
    RdoBtn8Bit = named(new QRadioButton(QStringLiteral("&8位")), "RdoBtn8Bit");
    RdoBtn16Bit = named(new QRadioButton(QStringLiteral("1&6位")), "RdoBtn16Bit");
    format->addWidget(radioGroup(QStringLiteral("通道数"), RdoBtnMono, RdoBtnStereo, TabSheetFormatInfo), 0, 1);
    format->addWidget(radioGroup(QStringLiteral("采样位数"), RdoBtn8Bit, RdoBtn16Bit, TabSheetFormatInfo), 1, 1);
    auto* original = new QHBoxLayout;
    original->addWidget(new QLabel(QStringLiteral("原始格式："), TabSheetFormatInfo));
    SttTextOriginalFormat = named(new QLabel(TabSheetFormatInfo), "SttTextOriginalFormat");
    original->addWidget(SttTextOriginalFormat, 1);
    format->addLayout(original, 2, 0, 1, 2);
    PageControl->addTab(TabSheetFormatInfo, QStringLiteral("格式信息"));

    TabSheetRIFFInfo = named(new QWidget, "TabSheetRIFFInfo");
    auto* riff = new QGridLayout(TabSheetRIFFInfo);
    LstBoxItems = named(new QListWidget(TabSheetRIFFInfo), "LstBoxItems");
    // Names is read from index 1, so list row r shows the tag at index r + 1. currentRow_ follows
    // the same 1-based numbering.
    for (int i = 1; i <= kRiffInfoCount; ++i) LstBoxItems->addItem(utf8(RIFFInfoDetail.Names[i]));
    LstBoxItems->setFixedWidth(110);
    MemoInfo = named(new QPlainTextEdit(TabSheetRIFFInfo), "MemoInfo");
    STTDescription = named(new QLabel(TabSheetRIFFInfo), "STTDescription");
    STTDescription->setWordWrap(true);
    STTDescription->setTextFormat(Qt::PlainText);
    riff->addWidget(LstBoxItems, 0, 0, 2, 1);
    riff->addWidget(MemoInfo, 0, 1);
    riff->addWidget(STTDescription, 1, 1);
    PageControl->addTab(TabSheetRIFFInfo, QStringLiteral("RIFF信息"));

    const DialogButtons buttons = makeDialogButtons(this);
    BtnOK = buttons.ok;
    BtnCancel = buttons.cancel;
    BtnHelp = buttons.help;
    column->addLayout(buttons.row);
    resize(460, 340);

    // The row is committed before the selection moves, so the memo's edits stay with the row they were made in.
    connect(LstBoxItems, &QListWidget::currentRowChanged, this, [this] { LstBoxItemsClick(); });
    connect(LstBoxFrequency, &QListWidget::itemClicked, this, [this] { LstBoxFrequencyClick(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
}

int TDlgSampleInfo::Execute(const QString& FileName, int64_t DataLength, const QString& Description, int32_t ViewFormat,
                            const InfoTextLists& DefaultInfo, bool UseDefaultInfo, const InfoListRefs& InfoLists,
                            TWaveFormatRecord& Format, SampleInfoPage startPage) {
    result_ = 1;
    fileName_ = FileName;
    dataLength_ = DataLength;
    format_ = Format;
    viewFormat_ = ViewFormat;
    description_ = Description;
    // A null entry in InfoLists leaves that list empty in the dialog, and it is skipped again when
    // results are written back.
    for (int i = 0; i < kFileInfoListCount; ++i) {
        lists_[i].clear();
        if (const VTextList* list = InfoLists[i])
            for (int32_t j = 0; j < list->Count; ++j) lists_[i].append(utf8(list->get(j)));
    }
    if (UseDefaultInfo) {
        for (int i = 0; i < kFileInfoListCount; ++i)
            if (!DefaultInfo[i].isEmpty() && !DefaultInfo[i].first().isEmpty()) lists_[i] = DefaultInfo[i];
        // The date is appended after any default, so it becomes the last line of the ICRD list.
        lists_[kCreationDateList].append(today_().toString(QStringLiteral("yyyy-MM-dd")));
    }
    FormShow();
    PageControl->setCurrentIndex(int(startPage));
    exec();
    // Cancel or closing the window returns here, before Format or any caller list is changed.
    if (result_ != 0) return 1;
    Format = format_;
    for (int i = 0; i < kFileInfoListCount; ++i) {
        VTextList* list = InfoLists[i];
        if (!list) continue;
        list->clear();
        // Each list the caller supplied is cleared and refilled with the dialog's lines as UTF-8.
        for (const QString& line : std::as_const(lists_[i])) list->add(line.toStdString());
    }
    return 0;
}

void TDlgSampleInfo::FormShow() {
    std::string time;
    // A negative length is passed to Length2Time as 0, though the grid still shows the raw value.
    Length2Time(uint64_t(std::max<int64_t>(dataLength_, 0)), format_, viewFormat_, time);
    const QString texts[6][2] = {
        {QStringLiteral("项目"), QStringLiteral("内容")},
        {QStringLiteral("文件名"), fileName_},
        {QStringLiteral("长度"),
         QString::number(dataLength_) + QStringLiteral("字节") + QStringLiteral(", ") + QString::fromStdString(time)},
        {QStringLiteral("格式"), formatText(format_)},
        {QStringLiteral("附加信息"), description_},
        {QStringLiteral("播放速度"), QString::number(format_.AvgBytesPerSec) + QStringLiteral("字节/秒 或 ") +
                                         QString::number((uint64_t(format_.AvgBytesPerSec) * 8) >> 10) +
                                         QStringLiteral("千比特/秒")}};
    // The grid gets new items on every show, so nothing from a previous run is left.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c) StringGridInfo->setItem(r, c, new QTableWidgetItem(texts[r][c]));

    SttTextOriginalFormat->setText(formatText(format_));
    EditFrequency->setText(QString::number(format_.SamplesPerSec));
    // No rate is left selected from an earlier run, and the radio buttons follow the incoming
    // format.
    LstBoxFrequency->clearSelection();
    (format_.Channels == 1 ? RdoBtnMono : RdoBtnStereo)->setChecked(true);
    (format_.BitsPerSample == 8 ? RdoBtn8Bit : RdoBtn16Bit)->setChecked(true);

    {
        const QSignalBlocker quiet(LstBoxItems); // no commit of the previous run's memo into the fresh lists
        LstBoxItems->setCurrentRow(0);
    }
    // List row 0 is tag 1, so currentRow_ is set to 1 to match it.
    currentRow_ = 1;
    showRow(1);
}

void TDlgSampleInfo::showRow(int row) {
    // row is 1-based: lists_ is read at row - 1 and Descriptions at row.
    MemoInfo->setPlainText(lists_[row - 1].join(QLatin1Char('\n')));
    STTDescription->setText(utf8(RIFFInfoDetail.Descriptions[row]));
}

void TDlgSampleInfo::commitMemo() { lists_[currentRow_ - 1] = linesOf(MemoInfo->toPlainText()); }

// currentRow() is -1 when no row is current, and then nothing is committed. Otherwise the memo is
// stored under the old row before currentRow_ moves.
void TDlgSampleInfo::LstBoxItemsClick() {
    const int row = LstBoxItems->currentRow();
    if (row < 0) return;
    commitMemo();
    currentRow_ = row + 1;
    showRow(currentRow_);
}

void TDlgSampleInfo::LstBoxFrequencyClick() {
    const QList<QListWidgetItem*> selected = LstBoxFrequency->selectedItems();
    if (!selected.isEmpty()) EditFrequency->setText(selected.first()->text());
}

// The 2000 check comes first, so a valid number below it gets its own message. Text that is not a
// number skips that check and is reported as "无效数值".
void TDlgSampleInfo::BtnOKClick() {
    const std::optional<int32_t> rate = parseTypedRate(EditFrequency->text().toStdString());
    if (rate && *rate < 2000) {
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("频率至少大于等于2000赫兹"),
                         PromptIcon::Error);
        return;
    }
    const std::optional<TWaveFormatRecord> format =
        rate ? checkedFormat(*rate, RdoBtnMono->isChecked() ? 1 : 2, RdoBtn8Bit->isChecked() ? 8 : 16) : std::nullopt;
    if (!format) {
        prompts_.message(QString::fromUtf8(kErrorCaption), QStringLiteral("无效数值"), PromptIcon::Error);
        return;
    }
    format_ = *format;
    // The memo is committed only on OK, so edits to the open row are kept only when the dialog is
    // accepted.
    commitMemo();
    result_ = 0;
    accept();
}

void TDlgSampleInfo::BtnHelpClick() { showHelpContext(kHelpContext, prompts_); }

} // namespace velmor
