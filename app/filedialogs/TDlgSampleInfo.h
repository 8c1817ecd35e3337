#pragma once
// A document's information ("样本文件信息", always on top): its general facts in a grid, its format to relabel (the
// bytes stay as they are: a new rate, channel count or bit depth only reads them anew) and its 23 RIFF INFO text
// lists to edit. One instance serves the whole run: every Execute starts afresh from its arguments.
//
// Use: GetInfoLists of the active document into lists, then
//   if (dialog.Execute(name, length, description, viewFormat, Options->DefaultRIFFInfo, Options->UseDefaultRIFFInfo,
//                      lists, format) == 0) { SetInfoLists, SetFormat, ... }
// Execute answers 0 when OK ended it: the document's lists have been refilled with the dialog's and format holds the
// new format. Otherwise 1, and neither was touched. startPage picks the page shown first (the format page after a
// raw open).
//
// Rules: with UseDefaultInfo, every tag whose default list has a non-empty first line shows the default instead of
// the document's lines, and today's date ("YYYY-MM-DD", from the clock the dialog was given) is added under ICRD.
// Failures: OK refuses a rate that is no whole number, or whose format cannot be (byte rate beyond 32 bits, or
// refused by the format check), with "无效数值", and one below 2000 with "频率至少大于等于2000赫兹" (caption "错误");
// the dialog stays open.

#include "WaveObjectView.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace velmor {

class Prompts;

using InfoTextLists = std::array<QStringList, kFileInfoListCount>;

enum class SampleInfoPage { General, Format, RIFF };

class TDlgSampleInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 112;
    static constexpr int kCreationDateList = 6; // the list of ICRD, the seventh tag

    // today gives the date added under ICRD; the system's date when empty.
    explicit TDlgSampleInfo(Prompts& prompts, QWidget* parent = nullptr, std::function<QDate()> today = {});

    int Execute(const QString& FileName, int64_t DataLength, const QString& Description, int32_t ViewFormat,
                const InfoTextLists& DefaultInfo, bool UseDefaultInfo, const InfoListRefs& InfoLists,
                TWaveFormatRecord& Format, SampleInfoPage startPage = SampleInfoPage::General);

    void LstBoxItemsClick();
    void LstBoxFrequencyClick();
    void BtnOKClick();
    void BtnHelpClick();

    // The dialog's own copy of list i (0..22), as it stands.
    const QStringList& InfoList(int index) const { return lists_[index]; }

private:
    void FormShow();
    void commitMemo();
    void showRow(int row);

    Prompts& prompts_;
    std::function<QDate()> today_;
    int result_ = 1;
    QString fileName_, description_;
    int64_t dataLength_ = 0;
    int32_t viewFormat_ = 1;
    TWaveFormatRecord format_{};
    InfoTextLists lists_;
    int currentRow_ = 1; // 1..23

    QTabWidget* PageControl;
    QWidget* TabSheetGeneralInfo;
    QWidget* TabSheetFormatInfo;
    QWidget* TabSheetRIFFInfo;
    QTableWidget* StringGridInfo;
    QLineEdit* EditFrequency;
    QListWidget* LstBoxFrequency;
    QRadioButton* RdoBtnMono;
    QRadioButton* RdoBtnStereo;
    QRadioButton* RdoBtn8Bit;
    QRadioButton* RdoBtn16Bit;
    QLabel* SttTextOriginalFormat;
    QListWidget* LstBoxItems;
    QPlainTextEdit* MemoInfo;
    QLabel* STTDescription;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnHelp;
};

} // namespace velmor
