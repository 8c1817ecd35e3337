/*
 * Builds the tag controls of one codec page, names them from the shape's prefix, switches them on
 * and off with the check box, and copies values between them and a TTag. Under ID3 v1 the genre
 * combo box is a fixed list read by index through SetGenreIndex and GenreIndex; otherwise it is
 * editable text written by SetControls and read by ReadTexts.
 */
#include "TTagPage.h"

#include "CodecLanguage.h"
#include "RiffInfoTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace velmor::codecs {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

void fillGenres(QComboBox* box) {
    // Each genre name is trimmed before it is offered.
    for (std::string_view genre : GenreNames) box->addItem(QString::fromUtf8(genre).trimmed());
}

} // namespace

TTagPage::TTagPage(QWidget* sheet, const TTagPageShape& shape) : QObject(sheet), FShape(shape) {
    const QString prefix = QString::fromLatin1(shape.Prefix);
    const bool id3 = shape.Id3v1;
    // Example: kind "Edit", prefix "Tag" and field "Title" give "EditTagTitle".
    auto name = [&](const char* kind, const char* field) {
        return QString::fromLatin1(kind) + prefix + QString::fromLatin1(field);
    };
    // One word serves both as the object-name field and as the English label, so ID3 v1 shows
    // "Year" and other pages show "Date".
    const char* date = id3 ? "Year" : "Date";
    CheckBoxUseTag = new QCheckBox(id3 ? QStringLiteral("Use ID3 V1 Tag") : QStringLiteral("Use Tag"), sheet);
    CheckBoxUseTag->setObjectName(name("CheckBox", id3 ? "UseID3V1Tag" : "UseTag"));
    if (id3) CheckBoxUseTag->setToolTip(QStringLiteral("Put tags into the file"));
    // ID3 v1 keeps fixed-width fields; 0 leaves the length open.
    const int text = id3 ? 30 : 0, year = id3 ? 4 : 0;
    auto edit = [&](const char* field, int length) {
        auto* e = new QLineEdit(sheet);
        e->setObjectName(name("Edit", field));
        if (length > 0) e->setMaxLength(length);
        return e;
    };
    EditTitle = edit("Title", text);
    EditArtist = edit("Artist", text);
    EditAlbum = edit("Album", text);
    EditDate = edit(date, year);
    EditTrackNo = edit("TrackNo", 3);
    EditComment = edit("Comment", text);
    ComboBoxGenre = new QComboBox(sheet);
    ComboBoxGenre->setObjectName(name("ComboBox", "Genre"));
    // The ID3 v1 list is not editable, so only its entries can be chosen; the free-text box gets
    // its names later, in SetControls.
    if (id3)
        fillGenres(ComboBoxGenre);
    else
        ComboBoxGenre->setEditable(true);
    auto label = [&](const char* field, const char* english) {
        auto* l = new QLabel(QString::fromUtf8(english), sheet);
        l->setObjectName(name("Label", field));
        return l;
    };
    LabelTitle = label("Title", "Title");
    LabelArtist = label("Artist", "Artist");
    LabelAlbum = label("Album", "Album");
    LabelDate = label(date, date);
    LabelGenre = label("Genre", "Genre");
    LabelComment = label("Comment", "Comment");
    LabelTrackNo = label("TrackNo", "Track No.");
    auto* tags = new QFormLayout;
    tags->addRow(LabelTitle, EditTitle);
    tags->addRow(LabelArtist, EditArtist);
    tags->addRow(LabelAlbum, EditAlbum);
    tags->addRow(LabelDate, EditDate);
    tags->addRow(LabelTrackNo, EditTrackNo);
    tags->addRow(LabelGenre, ComboBoxGenre);
    tags->addRow(LabelComment, EditComment);
    auto* page = new QVBoxLayout(sheet);
    page->addWidget(CheckBoxUseTag);
    page->addLayout(tags);
    page->addStretch();
    // The controls stay enabled until the box is toggled or SetControls runs.
    connect(CheckBoxUseTag, &QCheckBox::toggled, this, [this] { useTagChanged(); });

    // The Chinese texts replace the English ones set above; the object names stay the same.
    if (!UseChinese()) return;
    CheckBoxUseTag->setText(id3 ? QStringLiteral("使用 ID3 V1 标记") : QStringLiteral("使用标记"));
    if (id3) CheckBoxUseTag->setToolTip(QStringLiteral("在文件中嵌入各种信息标记"));
    LabelTitle->setText(QStringLiteral("标题："));
    LabelArtist->setText(QStringLiteral("艺术家："));
    LabelAlbum->setText(QStringLiteral("专辑："));
    LabelDate->setText(id3 ? QStringLiteral("年份：") : QStringLiteral("日期："));
    LabelGenre->setText(QStringLiteral("类型："));
    LabelComment->setText(QStringLiteral("注释："));
    LabelTrackNo->setText(QStringLiteral("编号："));
}

void TTagPage::useTagChanged() {
    const bool on = CheckBoxUseTag->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{EditTitle, EditArtist, EditAlbum, EditDate, EditTrackNo,
                                                      EditComment, ComboBoxGenre, LabelTitle, LabelArtist, LabelAlbum,
                                                      LabelDate, LabelGenre, LabelComment, LabelTrackNo})
        w->setEnabled(on); // a disabled label takes the grey text colour
}

void TTagPage::SetControls(bool useTag, const TTag& tag) {
    CheckBoxUseTag->setChecked(useTag);
    EditTitle->setText(qs(tag.Title));
    EditArtist->setText(qs(tag.Artist));
    EditAlbum->setText(qs(tag.Album));
    EditDate->setText(qs(tag.Year));
    EditTrackNo->setText(qs(tag.Track));
    EditComment->setText(qs(tag.Comment));
    // Under ID3 v1 the genre is left to SetGenreIndex.
    if (!FShape.Id3v1) {
        if (FShape.GenreChoices) {
            // The list is cleared before filling, so repeated calls do not stack it; the edit text
            // is set afterwards, so the tag's genre is shown rather than the first name.
            ComboBoxGenre->clear();
            fillGenres(ComboBoxGenre);
        }
        ComboBoxGenre->setEditText(qs(tag.Genre));
    }
    // Called directly because setChecked emits toggled only when the state changes.
    useTagChanged();
}

bool TTagPage::UseTag() const { return CheckBoxUseTag->isChecked(); }

void TTagPage::ReadTexts(TTag& tag) const {
    tag.Title = ss(EditTitle->text());
    tag.Artist = ss(EditArtist->text());
    tag.Album = ss(EditAlbum->text());
    // The date edit feeds Year under every shape.
    tag.Year = ss(EditDate->text());
    tag.Track = ss(EditTrackNo->text());
    tag.Comment = ss(EditComment->text());
    if (!FShape.Id3v1) tag.Genre = ss(ComboBoxGenre->currentText());
}

void TTagPage::SetGenreIndex(int index) { ComboBoxGenre->setCurrentIndex(index); }

// A combo box with no current item reports -1, which is returned here as 0.
int TTagPage::GenreIndex() const { return std::max(0, ComboBoxGenre->currentIndex()); }

} // namespace velmor::codecs
