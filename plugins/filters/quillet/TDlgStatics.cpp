/*
 * Builds the statistics window from a table of rows, scans the selection into a StatisticsScan and
 * fills read-only edits from it, and copies a text report of those edits. prepare runs the first
 * scan before the dialog shows, and "计算" runs it again. scan_ keeps the last scan, which both
 * Calculate and BtnPosClick read, so a jump always reflects the most recent scan. Edits are
 * indexed [side][row] and jump buttons by tag - 1, with each right-side tag 6 above its left-side
 * partner.
 */
#include "TDlgStatics.h"

#include "SelectionReader.h"
#include "TTrackBarSpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>

namespace velmor::filters {

namespace {

// One statistic's row: the caption label's object name and text, the name parts for the edits and
// jumps, its y position on the page, and the tag of its left jump; a right jump's tag is leftTag +
// 6.
struct Row {
    const char* label;
    const char* caption;
    const char* edit;   // the edits' names: "Edit" + this + side
    const char* button; // the jumps' names: "Btn" + this + side
    int top;
    int leftTag; // 0: no jump
};

// The row order must match the order of the eight texts from statisticsTexts, since Calculate
// fills edits_[ch][r] by index. Tags 1 to 6 must match the frames array in BtnPosClick: minimum,
// maximum, peak, first clipped, smallest RMS, largest RMS.
const std::array<Row, 8> kRows{{
    {"LBMinSample", "最小样本值", "MinSample", "MinSample", 26, 1},
    {"LBMaxSample", "最大样本值", "MaxSample", "MaxSample", 60, 2},
    {"LBPeakAmplitude", "最大振幅", "PeakAmp", "PeakAmplitude", 93, 3},
    {"LBClippedSamples", "可能溢出的样本数目", "Clipped", "ClippedSamples", 125, 4},
    {"LBDCOffset", "直流偏移", "DCOffset", "", 157, 0},
    {"LBMinRMS", "最小均方根功率", "MinRMS", "MinRMS", 189, 5},
    {"LBMaxRMS", "最大均方根功率", "MaxRMS", "MaxRMS", 222, 6},
    {"LBAverageRMS", "平均均方根功率", "AverageRMS", "", 254, 0},
}};

} // namespace

// Help context 1201 with empty captions and section; the window has no OK button, and "关闭"
// cancels.
TDlgStatics::TDlgStatics(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({QString(), QString(), 1201, QString()});
    setWindowTitle(QStringLiteral("数据特性"));
    setWindowFlags(Qt::Dialog);
    setSizeGripEnabled(true);

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setGeometry(377, 22, 75, 25);
    connect(close, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    auto* help = new QPushButton(QStringLiteral("帮助"), this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    help->setGeometry(377, 58, 75, 25);
    connect(help, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    topRight_ = {close, help};
    auto* pages = new QTabWidget(this);
    pages_ = pages;
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setGeometry(4, 4, 366, 352);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetStatics"));
    pages->addTab(page, QStringLiteral("统计"));

    LBLeftChannel = new QLabel(QStringLiteral("左声道"), page);
    LBLeftChannel->setObjectName(QStringLiteral("LBLeftChannel"));
    LBLeftChannel->move(136, 6);
    LBRightChannel = new QLabel(QStringLiteral("右声道"), page);
    LBRightChannel->setObjectName(QStringLiteral("LBRightChannel"));
    LBRightChannel->move(260, 6);
    QFont small = font();
    small.setPixelSize(10);
    for (size_t r = 0; r < kRows.size(); ++r) {
        const Row& row = kRows[r];
        auto* caption = new QLabel(QString::fromUtf8(row.caption), page);
        caption->setObjectName(QString::fromUtf8(row.label));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setGeometry(0, row.top, 110, 20);
        captions_[r] = caption;
        for (int side = 0; side < 2; ++side) {
            const QString suffix = side ? QStringLiteral("Right") : QStringLiteral("Left");
            auto* edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("Edit") + QString::fromUtf8(row.edit) + suffix);
            edit->setReadOnly(true);
            edit->setGeometry(side ? 238 : 114, row.top, 80, 20);
            edit->setBackgroundRole(QPalette::Button);
            edits_[side][r] = edit;
            if (row.leftTag == 0) continue;
            // For example, the MaxRMS row on the right side gives 6 + 6 = 12, which is stored in
            // jumps_[11].
            const int tag = row.leftTag + 6 * side;
            auto* jump = new QPushButton(QStringLiteral("->"), page);
            jump->setObjectName(QStringLiteral("Btn") + QString::fromUtf8(row.button) + suffix);
            jump->setFont(small);
            jump->setGeometry(side ? 318 : 194, row.top, 20, 20);
            jump->setProperty("tag", tag);
            connect(jump, &QPushButton::clicked, this, [this, tag] { BtnPosClick(tag); });
            jumps_[tag - 1] = jump;
        }
    }
    auto* bevel = new QFrame(page);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setGeometry(0, 283, 362, 2);
    bevel_ = bevel;
    auto* windowLabel = new QLabel(QStringLiteral("RMS窗口宽度"), page);
    windowLabel->setObjectName(QStringLiteral("LBRMSWindow"));
    windowLabel->move(2, 301); // the caption is wider at this font than the box leaves room for
    EditRMSWindow = new TTrackBarSpinEdit(page);
    EditRMSWindow->setObjectName(QStringLiteral("EditRMSWindow"));
    EditRMSWindow->setValueType(vtInt);
    EditRMSWindow->setMin(10);
    EditRMSWindow->setMax(5000);
    EditRMSWindow->setIncrement(1);
    EditRMSWindow->setDigits(0);
    EditRMSWindow->setDefaultPosition(50);
    EditRMSWindow->setPosition(50);
    EditRMSWindow->setGeometry(76, 296, 81, 25);
    windowLabel->setBuddy(EditRMSWindow);
    auto* ms = new QLabel(QStringLiteral("ms"), page);
    ms->setObjectName(QStringLiteral("LBms"));
    ms->move(164, 301);
    auto* calculate = new QPushButton(QStringLiteral("计算"), page);
    calculate->setObjectName(QStringLiteral("BtnCalculateRMS"));
    calculate->setGeometry(182, 296, 43, 25);
    connect(calculate, &QPushButton::clicked, this, [this] { BtnCalculateRMSClick(); });
    auto* copy = new QPushButton(QStringLiteral("复制到剪贴板"), page);
    copy->setObjectName(QStringLiteral("ButtonCopyToClipboard"));
    copy->setGeometry(253, 296, 101, 25);
    connect(copy, &QPushButton::clicked, this, [this] { ButtonCopyToClipboardClick(); });
    strip_ = {windowLabel, EditRMSWindow, ms, calculate, copy};
    // 467 x 397 is the base size that resizeEvent measures its offsets from, so a change here must
    // also be made there.
    resize(467, 397);
}

void TDlgStatics::resizeEvent(QResizeEvent* event) {
    TDialogPublicFilter::resizeEvent(event);
    // dx and dy are the growth beyond the base size; at a width of 567, dx is 100 and the close
    // button moves to x 477.
    const int dx = width() - 467, dy = height() - 397;
    topRight_[0]->move(377 + dx, 22);
    topRight_[1]->move(377 + dx, 58);
    pages_->resize(366 + dx, 352 + dy);
    bevel_->setGeometry(0, 283 + dy, 362 + dx, 2);
    // These points repeat the constructor's positions in strip_ order; only the copy button
    // follows the right edge, and all five follow the bottom.
    const std::array<QPoint, 5> at{QPoint(2, 301), QPoint(76, 296), QPoint(164, 301), QPoint(182, 296),
                                   QPoint(253 + dx, 296)};
    for (size_t i = 0; i < strip_.size(); ++i) strip_[i]->move(at[i].x(), at[i].y() + dy);
}

int32_t TDlgStatics::Execute(TProgressProc ProgressCallback, TWaveObjectInfoAndData* Document, void* Context,
                             THostServiceProc HostCallback, const std::string& ProgramPath) {
    // The base's result is ignored, so even a completed dialog reports prCancelled.
    TDialogPublicFilter::Execute(ProgressCallback, Document, Context, HostCallback, ProgramPath);
    return prCancelled;
}

void TDlgStatics::prepare() {
    // Each opening resets the window to 50 ms. The first scan runs with firstCalculation_ set, so
    // Calculate does not hide or show a dialog that is not yet visible.
    windowMs_ = 50;
    EditRMSWindow->setText(QStringLiteral("50"));
    firstCalculation_ = true;
    Calculate();
    firstCalculation_ = false;
}

void TDlgStatics::Calculate() {
    const TWaveObjectInfoAndData& d = *document();
    const bool stereo = d.Format.Channels == 2;
    // For a mono document, the right column and jumps 7 to 12 are disabled and its edits are
    // cleared, so the report carries empty right values.
    LBLeftChannel->setText(stereo ? QStringLiteral("左声道") : QStringLiteral("单声道"));
    LBRightChannel->setEnabled(stereo);
    for (QLineEdit* e : edits_[1]) {
        e->setEnabled(stereo);
        if (!stereo) e->clear();
    }
    for (int tag = 7; tag <= 12; ++tag) jumps_[tag - 1]->setEnabled(stereo);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // On a recalculation the dialog is hidden while the progress window is up, and shown again
    // afterwards.
    if (!firstCalculation_) hide();
    link().progress().show("统计...");
    // Window in frames, computed in 64 bits: at 44.1 kHz, 16-bit stereo (176400 bytes/s, block 4)
    // and 50 ms, 176400 x 50 / 4 / 1000 = 2205 frames; each division truncates.
    const uint32_t window = uint32_t(uint64_t(d.Format.AvgBytesPerSec) * windowMs_ / d.Format.BlockAlign / 1000);
    // Replaces the previous scan, so jumps now refer to the new results.
    scan_.emplace(frameShape(), window);
    try {
        readSelection(link(), *scan_); // a stop or a refused window leaves what was gathered
    } catch (...) {}
    if (!firstCalculation_) show();
    link().progress().hide();
    QGuiApplication::restoreOverrideCursor();

    for (uint32_t ch = 0; ch < d.Format.Channels; ++ch) {
        const std::array<std::string, 8> texts = statisticsTexts(*scan_, ch);
        for (size_t r = 0; r < texts.size(); ++r) edits_[ch][r]->setText(QString::fromStdString(texts[r]));
        // Index 6 * ch + 3 is tag 4 or 10, the clipped jump, enabled only when that channel has
        // clipped samples.
        jumps_[6 * ch + 3]->setEnabled(scan_->channel(ch).clipped != 0);
        // Tags 5 and 6 (or 11 and 12) are the RMS jumps; they are enabled only when the scan has a
        // window.
        for (const int tag : {5, 6}) jumps_[6 * ch + tag - 1]->setEnabled(scan_->hasWindow());
    }
}

void TDlgStatics::BtnPosClick(int tag) {
    // Tags 1 to 6 belong to the left channel and 7 to 12 to the right; (tag - 1) % 6 picks the
    // statistic.
    const uint32_t ch = tag > 6 ? 1 : 0;
    const ChannelStatistics& c = scan_->channel(ch);
    const std::array<uint32_t, 6> frames{c.minimumFrame,      c.maximumFrame,     scan_->peak(ch).second,
                                         c.firstClippedFrame, c.smallestRmsFrame, c.largestRmsFrame};
    const uint32_t f = frames[(tag - 1) % 6];
    TWaveObjectInfoAndData& d = const_cast<TWaveObjectInfoAndData&>(*document());
    TWaveRegionRecord& r = d.Region;
    const uint32_t align = d.Format.BlockAlign;
    // The frames count from the start of the selection: a selection at byte 4000 with frame 100
    // and block 4 moves the start to 4400.
    r.SelStart += f * align;
    // The RMS jumps select their window, cut at the end of the data; the others leave an empty
    // selection at the frame.
    if ((tag - 1) % 6 >= 4) {
        r.SelLength = scan_->windowFrames() * align;
        r.SelEnd = r.SelStart + r.SelLength;
        if (r.SelEnd > d.DataLength) {
            r.SelEnd = d.DataLength;
            r.SelLength = r.SelEnd - r.SelStart;
        }
    } else {
        r.SelEnd = r.SelStart;
        r.SelLength = 0;
    }
    r.SelAnchor = r.SelStart;
    // The host is told of the changed region before the dialog closes with cancel, so the document
    // data stays untouched.
    blocks().notifyRegionAndFormat(d);
    ButtonCancelClick();
}

void TDlgStatics::BtnCalculateRMSClick() {
    // What was typed: the box itself keeps only values of its own range.
    const QString typed = EditRMSWindow->findChild<QLineEdit*>()->text().trimmed();
    bool ok = false;
    // Trimmed text such as " 20 " gives 20; text that is not a whole number stops here without a
    // recalculation.
    const int ms = typed.toInt(&ok);
    if (!ok) {
        showParameterError(QStringLiteral("无效均方根窗口数值"));
        return;
    }
    // The check accepts 1 to 5000 ms from the typed text, independently of the box's own limits.
    if (ms < 1 || ms > 5000) {
        showParameterError(QStringLiteral("均方根窗口数值只能在1毫秒至5000毫秒之间"));
        return;
    }
    windowMs_ = uint32_t(ms);
    Calculate();
}

// Rows follow kRows order, with the captions and both sides' edit texts as currently shown, plus
// the window text exactly as typed.
QString TDlgStatics::report() const {
    std::vector<ReportRow> rows;
    for (size_t r = 0; r < kRows.size(); ++r)
        rows.push_back({captions_[r]->text().toStdString(), edits_[0][r]->text().toStdString(),
                        edits_[1][r]->text().toStdString()});
    const TWaveObjectInfoAndData& d = *document();
    return QString::fromStdString(statisticsReport(
        d.FileName.str(), d.Format.Channels == 2, LBLeftChannel->text().toStdString(),
        LBRightChannel->text().toStdString(), rows, EditRMSWindow->findChild<QLineEdit*>()->text().toStdString()));
}

void TDlgStatics::ButtonCopyToClipboardClick() { QGuiApplication::clipboard()->setText(report()); }

} // namespace velmor::filters
