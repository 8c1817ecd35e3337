/*
 * Builds the preset box, fills it from one INI section in LoadPresets and writes it back in
 * SavePresets. Each preset, and the last-used values, is one text whose fields join and split turn
 * into a list and back, with "|" as the separator and ESC as the escape. The owner's handlers run
 * at two points. Add calls buttonAddOnClick_ so the owner can fill selectedValues_. Choosing a row
 * splits that preset into selectedValues_ and then calls listBoxOnClick_. The typed readers take a
 * field by position and parse it, falling back to the owner's default.
 */
#include "TPresetManagerPro.h"

#include "IniFile.h"
#include "Prompts.h"

#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

namespace velmor {

namespace {

// The captions and prompts of one language, as UTF-8 texts that setLanguage and the prompts decode
// with fromUtf8.
struct Texts {
    const char* add;
    const char* del;
    const char* rename;
    const char* addCaption;
    const char* addPrompt;
    const char* renameCaption;
    const char* renamePrompt;
};

constexpr Texts kEnglish{
    .add = "&Add",
    .del = "&Del",
    .rename = "&Rename",
    .addCaption = "Please enter the name of the preset",
    .addPrompt = "Empty means cancel:",
    .renameCaption = "Please enter the new name of this preset",
    .renamePrompt = "Empty means cancel:",
};
constexpr Texts kChinese{
    .add = "添加(&A)",
    .del = "删除(&D)",
    .rename = "更名(&R)",
    .addCaption = "请输入预设的名字",
    .addPrompt = "为空则取消添加：\u3000\u3000", // two ideographic spaces
    .renameCaption = "请输入该预设的新名字",
    .renamePrompt = "为空则取消修改：",
};

// Any language other than Chinese gets the English texts.
const Texts& textsOf(TPresetManagerPro::TPresetManagerProLanguageSet language) {
    return language == TPresetManagerPro::Chinese ? kChinese : kEnglish;
}

// A name is what the list shows: a typed separator becomes its full-width form rather than an escape.
QString cleanName(QString name) { return name.replace(QChar('|'), QChar(0xFF5C)); }

// An ESC is not typed into a text, so no preset stored before it was needed reads differently.
constexpr QChar kEscape(0x1B);

// IniFile takes a std::string, so the name is handed over in the local 8-bit encoding QFile uses
// for file names.
std::string fileNameOf(const QString& name) { return QFile::encodeName(name).toStdString(); }

// On success parse has already written value; on failure value is overwritten with defaultValue
// and false is returned, so the caller's variable always ends up holding something usable.
template <typename T, typename Parse> bool convert(const QString& text, T& value, T defaultValue, Parse parse) {
    if (parse(text.toStdString(), value)) return true;
    value = defaultValue;
    return false;
}

bool toInteger(const QString& text, int& value, int defaultValue) {
    return convert(text, value, defaultValue, [](std::string_view s, int& v) { return parseIniInteger(s, v); });
}

// Any integer other than 0 reads as true, so "2" gives true. A text that is not an integer, such
// as "yes", leaves defaultValue and returns false.
bool toBool(const QString& text, bool& value, bool defaultValue) {
    int n = 0;
    if (!toInteger(text, n, 0)) {
        value = defaultValue;
        return false;
    }
    value = n != 0;
    return true;
}

bool toFloat(const QString& text, double& value, double defaultValue) {
    return convert(text, value, defaultValue, [](std::string_view s, double& v) { return parseIniFloat(s, v); });
}

} // namespace

// The list and the buttons are children of the group box, which owns them. They get their geometry
// only in layoutChildren, which runs on a resize or a font change.
TPresetManagerPro::TPresetManagerPro(Prompts& prompts, QWidget* parent)
    : QGroupBox(parent), prompts_(prompts), lstBoxItems_(new QListWidget(this)), btnAdd_(new QPushButton(this)),
      btnDel_(new QPushButton(this)), btnRename_(new QPushButton(this)) {
    lstBoxItems_->setObjectName("LstBoxItems");
    btnAdd_->setObjectName("BtnAdd");
    btnDel_->setObjectName("BtnDel");
    btnRename_->setObjectName("BtnRename");
    lstBoxItems_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Changes to the row made by this class itself run under a QSignalBlocker, so this handler
    // answers the user's selections only.
    connect(lstBoxItems_, &QListWidget::currentRowChanged, this, [this] { LstBoxItemsClick(); });
    // A click on the preset already selected restores its values again; a click on another one was answered by the
    // change of row when the button went down.
    lstBoxItems_->viewport()->installEventFilter(this);
    // eventFilter stored the row at the button press. An equal row means the selection did not
    // change and currentRowChanged did not fire.
    connect(lstBoxItems_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (lstBoxItems_->row(item) == rowBeforePress_) LstBoxItemsClick();
    });
    connect(btnAdd_, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(btnDel_, &QPushButton::clicked, this, [this] { BtnDelClick(); });
    connect(btnRename_, &QPushButton::clicked, this, [this] { BtnRenameClick(); });
    setLanguage(English);
}

void TPresetManagerPro::setLanguage(TPresetManagerProLanguageSet language) {
    language_ = language;
    const Texts& t = textsOf(language);
    btnAdd_->setText(QString::fromUtf8(t.add));
    btnDel_->setText(QString::fromUtf8(t.del));
    btnRename_->setText(QString::fromUtf8(t.rename));
}

// The file and section are kept so that SavePresets writes to the same place.
void TPresetManagerPro::LoadPresets(const QString& iniFileName, const QString& section) {
    iniFileName_ = iniFileName;
    section_ = section;
    const QSignalBlocker quiet(lstBoxItems_); // filling the list is no selection by the user
    presets_.clear();
    lstBoxItems_->clear();
    const IniFile ini(fileNameOf(iniFileName));
    const std::string sec = section.toStdString();
    itemDefault_ = QString::fromStdString(ini.readString(sec, "ItemDefault", ""));
    itemDefaultValues_.clear();
    // An empty field is put in front so that the last-used values start at position 1, as a
    // preset's do after its name. For example, a stored "a|b" becomes ["", "a", "b"].
    if (!itemDefault_.isEmpty()) itemDefaultValues_ = QStringList{QString()} + split(itemDefault_);
    // Reading stops at the first missing or empty key, so keys after a gap are not read.
    for (int i = 0;; ++i) {
        const std::string key = "Item" + std::to_string(i);
        const QString preset = QString::fromStdString(ini.readString(sec, key, ""));
        if (preset.isEmpty()) break;
        presets_.append(preset);
        // The list shows field 0 of each preset, its name.
        lstBoxItems_->addItem(split(preset).front());
    }
}

// Nothing was loaded, so there is no place to write; this counts as success.
bool TPresetManagerPro::SavePresets() {
    if (iniFileName_.isEmpty() || section_.isEmpty()) return true;
    IniFile ini(fileNameOf(iniFileName_));
    const std::string sec = section_.toStdString();
    // The section is erased first, so keys of deleted presets and any higher numbers left over
    // from a longer list disappear.
    ini.eraseSection(sec);
    bool stored = ini.writeString(sec, "ItemDefault", itemDefault_.toStdString());
    for (int i = 0; i < presets_.size(); ++i)
        stored = ini.writeString(sec, "Item" + std::to_string(i), presets_[i].toStdString()) && stored;
    // The file is written even when a key failed, and the result reports both.
    return ini.updateFile() && stored;
}

// Only here do the composed values reach itemDefault_, the text SavePresets stores.
void TPresetManagerPro::CommitItemDefault() { itemDefault_ = join(itemDefaultValues_); }

// The selection handler does not fire while the list empties; selectedValues_ keeps the preset
// clicked last.
void TPresetManagerPro::ClearPresets() {
    const QSignalBlocker quiet(lstBoxItems_);
    lstBoxItems_->clear();
    presets_.clear();
    itemDefault_.clear();
    itemDefaultValues_.clear();
}

bool TPresetManagerPro::GetItemDefaultBool(int index, bool& value, bool defaultValue) const {
    return toBool(GetItemDefaultValue(index), value, defaultValue);
}

bool TPresetManagerPro::GetItemDefaultInteger(int index, int& value, int defaultValue) const {
    return toInteger(GetItemDefaultValue(index), value, defaultValue);
}

bool TPresetManagerPro::GetItemDefaultFloat(int index, double& value, double defaultValue) const {
    return toFloat(GetItemDefaultValue(index), value, defaultValue);
}

bool TPresetManagerPro::GetSelectedBool(int index, bool& value, bool defaultValue) const {
    return toBool(GetSelectedValue(index), value, defaultValue);
}

bool TPresetManagerPro::GetSelectedInteger(int index, int& value, int defaultValue) const {
    return toInteger(GetSelectedValue(index), value, defaultValue);
}

bool TPresetManagerPro::GetSelectedFloat(int index, double& value, double defaultValue) const {
    return toFloat(GetSelectedValue(index), value, defaultValue);
}

// Every separator character is first turned into the first one, and the text is then split on it.
// For example, "a,b;c" with ",;" and index 1 gives "b"; index 5 sets beyondEnd and gives "c".
// Splitting an empty text yields one empty field, so back() always has a field to return.
QString TPresetManagerPro::GetField(const QString& text, const QString& separators, int index, bool& beyondEnd) {
    const QChar first = separators.isEmpty() ? QChar() : separators.front();
    QString unified = text;
    for (QChar& c : unified)
        if (separators.contains(c)) c = first;
    const QStringList fields = separators.isEmpty() ? QStringList{unified} : unified.split(first);
    beyondEnd = index < 0 || index >= fields.size();
    return beyondEnd ? fields.back() : fields[index];
}

// The handler fills selectedValues_ afresh. If it added no value, or a single empty one, the join
// is empty and no name is asked for.
void TPresetManagerPro::BtnAddClick() {
    if (!buttonAddOnClick_) return;
    selectedValues_.clear();
    buttonAddOnClick_(*this);
    if (join(selectedValues_).isEmpty()) return;
    const Texts& t = textsOf(language_);
    const QString name =
        cleanName(prompts_.inputText(QString::fromUtf8(t.addCaption), QString::fromUtf8(t.addPrompt), QString()));
    if (name.isEmpty()) return;
    // Adding the item under a blocker keeps the new row from being selected. The stored preset is
    // the name followed by the values.
    const QSignalBlocker quiet(lstBoxItems_);
    lstBoxItems_->addItem(name);
    presets_.append(join(QStringList{name} + selectedValues_));
}

// The row is checked against presets_ as well, since the list and presets_ are kept the same
// length.
void TPresetManagerPro::BtnDelClick() {
    const int row = lstBoxItems_->currentRow();
    if (row < 0 || row >= presets_.size()) return;
    const QSignalBlocker quiet(lstBoxItems_);
    delete lstBoxItems_->takeItem(row);
    presets_.removeAt(row);
    lstBoxItems_->setCurrentItem(nullptr); // nothing selected: a second Delete deletes nothing
}

// The prompt starts from the current name, and an empty answer cancels.
void TPresetManagerPro::BtnRenameClick() {
    const int row = lstBoxItems_->currentRow();
    if (row < 0 || row >= presets_.size()) return;
    const Texts& t = textsOf(language_);
    const QString name = cleanName(prompts_.inputText(
        QString::fromUtf8(t.renameCaption), QString::fromUtf8(t.renamePrompt), lstBoxItems_->item(row)->text()));
    if (name.isEmpty()) return;
    lstBoxItems_->item(row)->setText(name);
    // A hand-edited preset without values keeps the new name alone.
    QStringList fields = split(presets_[row]);
    // split always returns at least one field, so front() exists even for an empty preset.
    fields.front() = name;
    presets_[row] = join(fields);
}

// selectedValues_ takes the whole preset: position 0 is the name, 1 onward the values.
void TPresetManagerPro::LstBoxItemsClick() {
    const int row = lstBoxItems_->currentRow();
    if (row < 0 || row >= presets_.size()) return;
    selectedValues_ = split(presets_[row]);
    if (listBoxOnClick_) listBoxOnClick_(*this);
}

void TPresetManagerPro::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    layoutChildren();
}

// The list top and the button height depend on the font height, so a new font needs a new layout.
void TPresetManagerPro::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) layoutChildren();
}

// The row is noted at the press, before the list moves the selection. The event is then passed on,
// not consumed.
bool TPresetManagerPro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstBoxItems_->viewport() && event->type() == QEvent::MouseButtonPress)
        rowBeforePress_ = lstBoxItems_->currentRow();
    return QGroupBox::eventFilter(watched, event);
}

// The list runs from just below the title (4 + font height) to above the button strip. The buttons
// share the bottom strip in thirds with 2-pixel gaps. For example, with w = 300 they span 2..100,
// 102..200 and 202..298.
void TPresetManagerPro::layoutChildren() {
    const int w = width();
    const int h = height();
    const int ch = QFontMetrics(font()).height();
    // QRect built from two corners includes both of them; the -1 makes the far corner exclusive,
    // so the list is w - 4 pixels wide.
    lstBoxItems_->setGeometry(QRect(QPoint(2, 4 + ch), QPoint(w - 2, h - 14 - ch)).adjusted(0, 0, -1, -1));
    const int top = h - 11 - ch;
    const int bottom = h - 2;
    const int third = w / 3;
    auto place = [&](QPushButton* b, int left, int right) { b->setGeometry(left, top, right - left, bottom - top); };
    place(btnAdd_, 2, third);
    place(btnDel_, third + 2, 2 * third);
    place(btnRename_, 2 * third + 2, w - 2);
}

// This is the shortest text that reads back as the same double, for example 0.1 gives "0.1".
// QString::number does not use the locale, so the decimal point is always ".".
QString TPresetManagerPro::floatText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A "|" or ESC inside a value gets an ESC in front, and the values are joined with a bare "|". For
// example, ["a|b", "c"] becomes "a", ESC, "|b|c".
QString TPresetManagerPro::join(const QStringList& values) {
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) out += '|';
        for (const QChar c : values[i]) {
            if (c == '|' || c == kEscape) out += kEscape;
            out += c;
        }
    }
    return out;
}

// An ESC before anything but "|" or ESC stays as it stands.
QStringList TPresetManagerPro::split(const QString& text) {
    // The list starts with one empty field, so "" gives [""], "a|" gives ["a", ""], and there is
    // one field more than there are unescaped "|".
    QStringList out{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kEscape && i + 1 < text.size() && (text[i + 1] == '|' || text[i + 1] == kEscape))
            out.back() += text[++i];
        else if (c == '|')
            out.append(QString());
        else
            out.back() += c;
    }
    return out;
}

} // namespace velmor
