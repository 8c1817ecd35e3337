#pragma once
// The tag page of a codec's options dialog: "Use Tag", and title, artist, album, date, track number, genre and comment
// with their labels, laid into a page the dialog owns. The codecs differ only in the object names of the controls
// (a prefix after the kind: "EditTitle" or "EditTagTitle"), in ID3 v1's fixed fields and in the genre list.
//
// Rules: the switch enables the texts and their labels (greyed when off) as it toggles and on SetControls. The track
// number takes 3 characters; under ID3 v1 the texts take 30, the year 4, and the genre is a choice of the list by
// index. Otherwise the genre is free text, offered the list's names where the shape asks for them. Texts are Chinese
// when UseChinese() says so at construction.

#include "CodecTypes.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace velmor::codecs {

struct TTagPageShape {
    const char* Prefix = "";  // "Tag": "CheckBoxTagUseTag", "EditTagTitle", "LabelTagTitle"
    bool Id3v1 = false;       // "Use ID3 V1 Tag", "Year", fixed lengths, the genre by index
    bool GenreChoices = true; // a free-text genre offers the list's names
};

class TTagPage : public QObject {
    Q_OBJECT
public:
    // Builds the controls into sheet, which must not have a layout yet.
    TTagPage(QWidget* sheet, const TTagPageShape& shape);

    // The switch and the texts; the genre as text unless the shape is ID3 v1.
    void SetControls(bool useTag, const TTag& tag);
    bool UseTag() const;
    // Every text and, unless the shape is ID3 v1, the genre text.
    void ReadTexts(TTag& tag) const;

    // ID3 v1's genre: the list index, 0 for none.
    void SetGenreIndex(int index);
    int GenreIndex() const;

private:
    void useTagChanged();

    TTagPageShape FShape;
    QCheckBox* CheckBoxUseTag;
    QLineEdit *EditTitle, *EditArtist, *EditAlbum, *EditDate, *EditTrackNo, *EditComment;
    QComboBox* ComboBoxGenre;
    QLabel *LabelTitle, *LabelArtist, *LabelAlbum, *LabelDate, *LabelGenre, *LabelComment, *LabelTrackNo;
};

} // namespace velmor::codecs
