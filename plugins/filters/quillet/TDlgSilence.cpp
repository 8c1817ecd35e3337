/*
 * Builds the silence dialog with two tabs, of which prepare shows one. One tab forces the
 * selection to silence on chosen channels; the other generates a length of silence, inserted at
 * the selection or added at the end. The silence type, low-power white noise or absolute, sits
 * outside the tabs and applies to both. OK reads the type, then runs the path that prepare chose
 * through mode_. Generating inserts through insertRange under a busy dialog; when the view was
 * empty, it then resets the selection and view to the whole new data.
 */
#include "TDlgSilence.h"

#include "BusyDialog.h"
#include "LengthChange.h"
#include "NumberText.h"
#include "SilenceSource.h"
#include "TTrackBarSpinEdit.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace velmor::filters {

namespace {

// One text serves as effect name, caption, window title, undo caption and busy text.
const QString kCaption = QStringLiteral("静音");

QRadioButton* radio(const QString& name, const QString& text, QWidget* parent, const QRect& at) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(at);
    return b;
}

} // namespace

TDlgSilence::TDlgSilence(QWidget* parent) : TDialogPublicFilter(parent) {
    setIdentity({kCaption, kCaption, 1401, QString()});
    setAddsData(true);
    setWindowTitle(kCaption);
    setFixedSize(256, 213);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(6, 4, 167, 129);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("强制静音"));
    PageControl1->addTab(TabSheet2, QStringLiteral("产生静音"));

    auto* channels = new QGroupBox(QStringLiteral("选择声道(&C)"), TabSheet1);
    channels->setObjectName(QStringLiteral("GrpBoxChooseChannel"));
    channels->setGeometry(4, 4, 149, 93);
    RdoBtnBothChannel =
        radio(QStringLiteral("RdoBtnBothChannel"), QStringLiteral("双通道(&B)"), channels, QRect(16, 21, 120, 18));
    RdoBtnLeftChannel =
        radio(QStringLiteral("RdoBtnLeftChannel"), QStringLiteral("左通道(&L)"), channels, QRect(16, 43, 120, 18));
    RdoBtnRightChannel =
        radio(QStringLiteral("RdoBtnRightChannel"), QStringLiteral("右通道(&R)"), channels, QRect(16, 65, 120, 18));
    RdoBtnBothChannel->setChecked(true);
    // The force tab's own three buttons are bound as the channel choice, with no groups passed.
    bindChannelGroup(RdoBtnBothChannel, RdoBtnLeftChannel, RdoBtnRightChannel, nullptr, nullptr);

    auto* seconds = new QLabel(QStringLiteral("长度(&L)"), TabSheet2);
    seconds->setObjectName(QStringLiteral("LBSeconds"));
    seconds->setGeometry(5, 7, 42, 16);
    EditSilenceLength = new TTrackBarSpinEdit(TabSheet2);
    EditSilenceLength->setObjectName(QStringLiteral("EditSilenceLength"));
    EditSilenceLength->setValueType(vtFloat);
    // Lengths in seconds from 0.001 to 300, with three decimals shown and 3 as the default.
    EditSilenceLength->setMin(0.001L);
    EditSilenceLength->setMax(300);
    EditSilenceLength->setIncrement(0.001L);
    EditSilenceLength->setDigits(3);
    EditSilenceLength->setPrecision(18);
    EditSilenceLength->setDefaultPosition(3);
    EditSilenceLength->setPosition(3);
    EditSilenceLength->setGeometry(48, 4, 97, 25);
    seconds->setBuddy(EditSilenceLength);
    auto* unit = new QLabel(QStringLiteral("秒"), TabSheet2);
    unit->setObjectName(QStringLiteral("Label1"));
    unit->setGeometry(148, 8, 14, 16);
    auto* method = new QGroupBox(QStringLiteral("产生方式(&M)"), TabSheet2);
    method->setObjectName(QStringLiteral("GrpBoxMethod"));
    method->setGeometry(4, 32, 149, 65);
    RdoBtnInsert =
        radio(QStringLiteral("RdoBtnInsert"), QStringLiteral("直接插入(&I)"), method, QRect(16, 20, 120, 18));
    RdoBtnAddToTail =
        radio(QStringLiteral("RdoBtnAddToTail"), QStringLiteral("加到末尾(&A)"), method, QRect(16, 40, 120, 18));
    RdoBtnInsert->setChecked(true);

    RdoGroupSilenceStyle = new QGroupBox(QStringLiteral("静音类型(&S)"), this);
    RdoGroupSilenceStyle->setObjectName(QStringLiteral("RdoGroupSilenceStyle"));
    RdoGroupSilenceStyle->setGeometry(8, 140, 165, 65);
    styleNoise_ = radio(QStringLiteral("RdoGroupSilenceStyleItem0"), QStringLiteral("低功率白噪音(&W)"),
                        RdoGroupSilenceStyle, QRect(10, 18, 150, 18));
    styleAbsolute_ = radio(QStringLiteral("RdoGroupSilenceStyleItem1"), QStringLiteral("绝对静音(&A)"),
                           RdoGroupSilenceStyle, QRect(10, 40, 150, 18));
    styleNoise_->setChecked(true);

    auto* note = new QLabel(QStringLiteral("关于静音类型，请参阅帮助。"), this);
    note->setObjectName(QStringLiteral("StaticText1"));
    note->setGeometry(184, 148, 65, 57);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);

    QPushButton* ok =
        makeButtons({QStringLiteral("BtnOK"), QStringLiteral("BtnCancel"), QStringLiteral("BtnHelp")},
                    {QRect(181, 14, 69, 23), QRect(181, 46, 69, 23), QRect(181, 94, 69, 23)}, [this] { BtnOKClick(); });
    // Tab goes from the tabs to OK, and from Help to the silence type group.
    setTabOrder(PageControl1, ok);
    setTabOrder(findChild<QPushButton*>(QStringLiteral("BtnHelp")), RdoGroupSilenceStyle);
}

void TDlgSilence::prepare() {
    const TWaveObjectInfoAndData& d = *document();
    // A mono document has no channel to pick, so the both-channels choice is forced.
    if (d.Format.Channels == 1) RdoBtnBothChannel->setChecked(true);
    // No data or an empty selection means generating (2), otherwise forcing (1); only the matching
    // tab is shown and selected.
    mode_ = d.DataLength == 0 || d.Region.SelLength == 0 ? 2 : 1;
    PageControl1->setTabVisible(0, mode_ == 1);
    PageControl1->setTabVisible(1, mode_ == 2);
    PageControl1->setCurrentWidget(mode_ == 1 ? TabSheet1 : TabSheet2);
}

void TDlgSilence::BtnOKClick() {
    // Read before either path, since both build their SilenceSource from it.
    noise_ = styleNoise_->isChecked();
    if (mode_ == 1)
        ForceSilence();
    else
        GenerateSilence();
    closeAfterOk();
}

void TDlgSilence::ForceSilence() {
    const FrameShape shape = frameShape();
    // The source gets the frame shape's eight-bit flag and the chosen type.
    SilenceSource source(shape.eightBit(), noise_);
    if (channelChoice() == ChannelChoice::Both) {
        // Every sample alike: walked sample by sample, so that the progress counts samples, not frames.
        ForceSilenceKernel kernel(FrameShape{1, shape.bits}, ChannelChoice::Both, source);
        runEffect([&] { return walkSelection(link(), kernel, int64_t(shape.bytesPerSample())); });
        return;
    }
    ForceSilenceKernel kernel(shape, channelChoice(), source);
    runEffect([&] { return walkSelection(link(), kernel); });
}

void TDlgSilence::GenerateSilence() {
    // A text that is not a number is refused with "无效数值" before any range check.
    const auto seconds = parseDecimal(EditSilenceLength->Text().toStdString());
    if (!seconds) {
        showParameterError(QStringLiteral("无效数值"));
        return;
    }
    TWaveObjectInfoAndData& d = link().document();
    const auto held = double(*seconds);
    // Only lengths above 0 and up to 3600 seconds are converted; anything else becomes -1 and is
    // refused below. The box stops at 300, but a typed 1000 passes this check.
    const int64_t bytes = held > 0 && held <= 3600 ? bytesForSeconds(d.Format, held) : -1;
    // A length the document cannot take is out of range as well.
    if (bytes < 0 || !fitsDocument(int64_t(d.DataLength) + bytes)) {
        showParameterError(QStringLiteral("插入时间必须在0秒至3600秒之间"));
        return;
    }
    // A length that comes to zero bytes returns without inserting, leaving FResult as it was.
    if (bytes == 0) return;
    // Taken before the insert, so it describes the view as it was.
    const bool wasEmpty = d.View.ViewLength == 0;
    SilenceSource source(frameShape().eightBit(), noise_);
    const bool inFile = !d.InMemory;
    InsertRequest request;
    // Insert puts the silence at the selection start; add-to-tail puts it at the end of the data.
    request.at = RdoBtnInsert->isChecked() ? d.Region.SelStart : d.DataLength;
    request.length = uint32_t(bytes);
    request.undoCaption = kCaption.toStdString();
    // The callback captures source and inFile by reference; both stay alive until insertRange
    // returns.
    request.fill = [&](uint8_t* out, uint32_t count, uint32_t offset) {
        // In the data file every piece comes from the same buffer, filled once: the noise repeats every two seconds.
        if (!inFile || offset == 0) source.fill(out, count);
        return true;
    };
    LengthChangeResult done;
    {
        BusyDialog busy(*this, link(), kCaption.toStdString());
        done = insertRange(link(), request);
    }
    FResult = done.result;
    // A failure text from the insert is shown whenever it is non-empty, whatever the result.
    if (!done.failure.empty()) showParameterError(QString::fromStdString(done.failure));
    // After generating into an empty view, the selection is cleared and the view spans all the
    // data; for example, 3 seconds inserted into an empty document are shown whole.
    if (FResult == prOK && wasEmpty) {
        d.Region.SelStart = d.Region.SelEnd = d.Region.SelLength = 0;
        d.View.ViewStart = 0;
        d.View.ViewEnd = d.View.ViewLength = d.DataLength;
        (void)notifyRegionAndView(link().host(), d);
    }
}

} // namespace velmor::filters
