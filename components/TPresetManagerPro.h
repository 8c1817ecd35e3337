#pragma once
// The preset box every parameter dialog places on its form: a group box with the list of named presets and the Add,
// Delete and Rename buttons. It keeps the dialog's presets ("name|value|value...") and its last-used values in one
// section of an INI file the owner names: key "ItemDefault", then "Item0", "Item1", ... It knows nothing of what the
// values mean: the owner hands it texts in a fixed order and reads them back by position.
//
// Rules: only LoadPresets reads the file and only SavePresets writes it (erasing the section first); adding, deleting
// and renaming change memory only. Preset keys are read until the first missing or empty one. A "|" typed into a
// preset name is stored as "｜" (U+FF5C), so a name never splits into values. A "|" or ESC (U+001B) inside a value is
// stored with an ESC in front, so that tag texts read back as typed; every other value keeps its plain form. Numbers
// are written with "." and read with "." or ",", whatever the locale.
// Failures: nothing is shown to the user. An index out of range reads as the empty text; the typed readers return
// false and leave the owner's default; SavePresets returns false when the file could not be written.

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

namespace velmor {

class Prompts;

class TPresetManagerPro : public QGroupBox {
    Q_OBJECT
public:
    enum TPresetManagerProLanguageSet { English, Chinese };
    Q_ENUM(TPresetManagerProLanguageSet)

private:
    Q_PROPERTY(TPresetManagerProLanguageSet Language READ language WRITE setLanguage)

public:
    using Handler = std::function<void(TPresetManagerPro&)>;

    explicit TPresetManagerPro(Prompts& prompts, QWidget* parent = nullptr);

    TPresetManagerProLanguageSet language() const { return language_; }
    void setLanguage(TPresetManagerProLanguageSet language);
    // Asked by Add for the dialog's current values (through AddNewPresetValue); without it Add does nothing.
    void setButtonAddOnClick(Handler handler) { buttonAddOnClick_ = std::move(handler); }
    // Fired after a preset has been selected and split.
    void setListBoxOnClick(Handler handler) { listBoxOnClick_ = std::move(handler); }

    void LoadPresets(const QString& iniFileName, const QString& section);
    // Writes nothing before a LoadPresets; false when the file could not be written.
    bool SavePresets();
    void ClearPresets();

    // Composing the last-used values: clear, add each value in order, commit.
    void ClearItemDefault() { itemDefaultValues_.clear(); }
    void AddItemDefaultValue(const QString& value) { itemDefaultValues_.append(value); }
    void AddItemDefaultBool(bool value) { AddItemDefaultValue(value ? "1" : "0"); }
    void AddItemDefaultFloat(double value) { AddItemDefaultValue(floatText(value)); }
    void CommitItemDefault();
    // Position 0 is empty after a load; the values start at 1.
    QString GetItemDefaultValue(int index) const { return entry(itemDefaultValues_, index); }
    bool GetItemDefaultBool(int index, bool& value, bool defaultValue) const;
    bool GetItemDefaultInteger(int index, int& value, int defaultValue) const;
    bool GetItemDefaultFloat(int index, double& value, double defaultValue) const;

    // Used inside the ButtonAddOnClick handler, once per value in the dialog's fixed order.
    void AddNewPresetValue(const QString& value) { selectedValues_.append(value); }
    void AddNewPresetBool(bool value) { AddNewPresetValue(value ? "1" : "0"); }
    void AddNewPresetFloat(double value) { AddNewPresetValue(floatText(value)); }
    // Position 0 is the name of the preset clicked last, 1.. its values.
    QString GetSelectedValue(int index) const { return entry(selectedValues_, index); }
    bool GetSelectedBool(int index, bool& value, bool defaultValue) const;
    bool GetSelectedInteger(int index, int& value, int defaultValue) const;
    bool GetSelectedFloat(int index, double& value, double defaultValue) const;

    // Field index of text, counting from 0; any character of separators separates, empty fields count. beyondEnd
    // tells that text has fewer fields (the result is then its last field).
    static QString GetField(const QString& text, const QString& separators, int index, bool& beyondEnd);

    // Each preset as stored ("name|values"), in list order.
    const QStringList& presets() const { return presets_; }
    const QString& itemDefault() const { return itemDefault_; }

    void BtnAddClick();
    void BtnDelClick();
    void BtnRenameClick();
    void LstBoxItemsClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString entry(const QStringList& list, int index) {
        return index >= 0 && index < list.size() ? list[index] : QString();
    }
    static QString floatText(double value);
    static QString join(const QStringList& values);
    static QStringList split(const QString& text);
    void layoutChildren();

    Prompts& prompts_;
    QListWidget* lstBoxItems_;
    QPushButton* btnAdd_;
    QPushButton* btnDel_;
    QPushButton* btnRename_;
    int rowBeforePress_ = -1;
    TPresetManagerProLanguageSet language_ = English;
    Handler buttonAddOnClick_;
    Handler listBoxOnClick_;
    QString iniFileName_;
    QString section_;
    QStringList presets_;
    QStringList selectedValues_;
    QString itemDefault_;
    QStringList itemDefaultValues_;
};

} // namespace velmor
