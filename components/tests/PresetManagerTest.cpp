/*
 * Drives TPresetManagerPro, a list of named presets kept in one section of an INI file, through
 * its list and buttons, with scripted answers to its name prompts. The fixture writes a settings
 * file into a test folder and loads its Echo section. Tests then click BtnAdd, BtnDel and
 * BtnRename or select rows, and check the stored presets, the shown names, the prompts asked and
 * the file written back. Further tests cover field splitting, floats under a comma-decimal locale,
 * Chinese captions, the child layout, and QtPrompts answering a real QInputDialog through
 * whenModal.
 */
#include "ModalHelper.h"
#include "QtPrompts.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TPresetManagerPro.h"
#include "TestFiles.h"
#include "TestFolder.h"
#include "TestProcess.h"

#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

// Lets GoogleTest print a QString in failure messages as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace velmor;
using velmor::test::readFile;
using velmor::test::ScopedEnvironment;
using velmor::test::TestFolder;
using velmor::test::writeFile;

namespace {

class PresetBox : public ::testing::Test {
protected:
    PresetBox() : box(prompts) {
        box.resize(300, 200);
        box.show(); // offscreen
    }

    // Loads the box from a settings file holding text.
    void load(const std::string& text) {
        writeFile(folder / "presets.ini", text);
        // Every load reads the Echo section of the same file and replaces what the box held
        // before, as the looped cases below rely on.
        box.LoadPresets(QString::fromStdString(ini()), "Echo");
    }
    std::string ini() const { return folder.str("presets.ini"); }
    QListWidget* list() { return box.findChild<QListWidget*>("LstBoxItems"); }
    QPushButton* button(const char* name) { return box.findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QStringList names() {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
        return out;
    }
    // The owner's Add handler hands these values.
    void ownerValues(QStringList values) {
        // The handler runs on each Add click and feeds in the values the new preset carries after
        // its name.
        box.setButtonAddOnClick([values](TPresetManagerPro& b) {
            for (const QString& v : values) b.AddNewPresetValue(v);
        });
    }

    // Members are built in declaration order, so prompts exists before box, which is built from
    // it.
    TestFolder folder{"presets"};
    ScriptedPrompts prompts;
    TPresetManagerPro box;
};

} // namespace

TEST_F(PresetBox, ReadsPresetsUpToTheFirstMissingOrEmptyKey) {
    struct Case {
        const char* section;
        QStringList presets;
    } cases[] = {
        {"Item0=A|1\nItem2=C|3\n", {"A|1"}},
        {"Item0=A|1\nItem1=\nItem2=C|3\n", {"A|1"}},
        {"item1=B|2\nITEM0=A|1\n", {"A|1", "B|2"}},
        {"Item1=B|2\n", {}},
    };
    // Keys are read as Item0, Item1 and so on, in any letter case, and reading stops at the first
    // missing or empty one. A gap hides every later preset, and Item1 alone gives none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        load(std::string("[Echo]\n") + c.section);
        EXPECT_EQ(box.presets(), c.presets);
        ASSERT_EQ(list()->count(), c.presets.size());
        // The list shows each preset's name, which is the text before its first |.
        for (int i = 0; i < c.presets.size(); ++i) EXPECT_EQ(list()->item(i)->text(), c.presets[i].section('|', 0, 0));
    }
}

TEST_F(PresetBox, LastUsedValuesStartAtPositionOne) {
    load("[Echo]\nItemDefault=44100|1|1\n");
    // Position 0 of ItemDefault is empty because its values start at position 1; any position past
    // the last also gives an empty text.
    EXPECT_EQ(box.GetItemDefaultValue(0), "");
    EXPECT_EQ(box.GetItemDefaultValue(1), "44100");
    EXPECT_EQ(box.GetItemDefaultValue(2), "1");
    EXPECT_EQ(box.GetItemDefaultValue(3), "1");
    EXPECT_EQ(box.GetItemDefaultValue(4), "");
    int rate = 0;
    bool on = false;
    EXPECT_TRUE(box.GetItemDefaultInteger(1, rate, 8000));
    EXPECT_EQ(rate, 44100);
    EXPECT_TRUE(box.GetItemDefaultBool(2, on, false));
    EXPECT_TRUE(on);
}

TEST_F(PresetBox, WithoutLastUsedValuesEveryReaderKeepsTheDefault) {
    load("[Echo]\nItem0=A|1\n");
    // Without an ItemDefault key, every position, negative ones included, returns false and leaves
    // the reader's default in place.
    for (int i : {-1, 0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(box.GetItemDefaultValue(i), "");
        bool b = false;
        int n = 0;
        double f = 0;
        EXPECT_FALSE(box.GetItemDefaultBool(i, b, true));
        EXPECT_FALSE(box.GetItemDefaultInteger(i, n, 7));
        EXPECT_FALSE(box.GetItemDefaultFloat(i, f, 2.5));
        EXPECT_TRUE(b);
        EXPECT_EQ(n, 7);
        EXPECT_EQ(f, 2.5);
    }
}

TEST_F(PresetBox, ChoosingAPresetGivesItsNameAndValuesByPosition) {
    load("[Echo]\nItem0=Stereo|44100|1\nItem1=Mono|22050|0|1\n");
    int fired = 0;
    box.setListBoxOnClick([&](TPresetManagerPro&) { ++fired; });
    // Setting the current row fires the list handler once. GetSelectedValue(0) is then the name
    // and later positions are the values, empty past the end.
    list()->setCurrentRow(1);
    EXPECT_EQ(fired, 1);
    const QStringList expected{"Mono", "22050", "0", "1", "", ""};
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(box.GetSelectedValue(i), expected[i]) << i;
    int rate = 0;
    EXPECT_TRUE(box.GetSelectedInteger(1, rate, 0));
    EXPECT_EQ(rate, 22050);
    bool flag = true;
    EXPECT_FALSE(box.GetSelectedBool(5, flag, true)); // fewer values than the owner reads: its default
    EXPECT_TRUE(flag);

    // By mouse: once for another preset, and again on the one already selected (its values come back).
    const QPoint first = list()->visualItemRect(list()->item(0)).center();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(box.GetSelectedValue(0), "Stereo");
    EXPECT_EQ(box.GetSelectedValue(2), "1");
    // Clicking the row that is already current still fires the handler.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(fired, 3);
}

TEST_F(PresetBox, AddAsksOnlyWhenThereAreValues) {
    load("[Echo]\nItem0=A|1\n");
    struct Case {
        QStringList values;
        bool asks;
    } cases[] = {{{}, false}, {{""}, false}, {{"", ""}, true}, {{"5"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.join(',').toStdString());
        prompts.clear();
        ownerValues(c.values);
        click("BtnAdd"); // unanswered: Cancel gives the empty default, nothing is added
        EXPECT_EQ(prompts.asked().size(), c.asks ? 1u : 0u);
        EXPECT_EQ(box.presets(), QStringList{"A|1"});
    }
    prompts.clear();
    // With the handler removed, Add neither asks nor uses the answer queued for it.
    box.setButtonAddOnClick(nullptr);
    prompts.answerText("X");
    click("BtnAdd");
    EXPECT_TRUE(prompts.asked().empty()); // no owner handler: nothing at all
}

TEST_F(PresetBox, AddAppendsNamedPresetsDuplicatesIncludedAndCleansTheSeparator) {
    load("[Echo]\nItem0=A|1\n");
    ownerValues({"", ""});
    prompts.answerText("A");
    click("BtnAdd");
    ownerValues({"2", "0"});
    prompts.answerText("B|C");
    click("BtnAdd");
    // The name A with two empty values gives A||, and a second A is kept. A | typed in a name
    // becomes the full-width ｜, so it cannot split fields.
    EXPECT_EQ(box.presets(), (QStringList{"A|1", "A||", "B｜C|2|0"}));
    EXPECT_EQ(names(), (QStringList{"A", "A", "B｜C"}));
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].request.caption, "Please enter the name of the preset");
    EXPECT_EQ(prompts.asked()[0].request.text, "Empty means cancel:");
    EXPECT_EQ(prompts.asked()[0].defaultText, "");
}

TEST_F(PresetBox, RenameKeepsTheValuesAndDeleteTakesNoQuestion) {
    load("[Echo]\nItem0=Old|1|2\nItem1=Bare\n");
    int chosen = 0;
    box.setListBoxOnClick([&](TPresetManagerPro&) { ++chosen; });
    // With no row selected, Rename and Delete do nothing and ask nothing.
    click("BtnRename"); // nothing selected
    click("BtnDel");
    EXPECT_TRUE(prompts.asked().empty());

    list()->setCurrentRow(0);
    prompts.answerText("New");
    click("BtnRename");
    // The rename prompt offers the current name as its default.
    EXPECT_EQ(prompts.asked().back().defaultText, "Old");
    EXPECT_EQ(prompts.asked().back().request.caption, "Please enter the new name of this preset");
    click("BtnRename"); // cancelled: the default, the name it has
    list()->setCurrentRow(1);
    prompts.answerText("Hand|made");
    click("BtnRename");
    // Renaming keeps the values after the name, and a preset with no values stays without any. The
    // | in the new name is cleaned as it is on Add.
    EXPECT_EQ(box.presets(), (QStringList{"New|1|2", "Hand｜made"}));
    EXPECT_EQ(names(), (QStringList{"New", "Hand｜made"}));

    prompts.clear();
    list()->setCurrentRow(0);
    click("BtnDel");
    click("BtnDel"); // the selection went with the deleted preset
    EXPECT_EQ(box.presets(), QStringList{"Hand｜made"});
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(chosen, 3); // the three choices above; renaming and deleting choose nothing
}

TEST_F(PresetBox, SaveWritesExactlyTheSectionAndOnlyAfterALoad) {
    // Before any load the box has no file, so SavePresets returns true and writes nothing.
    box.ClearItemDefault();
    box.AddItemDefaultValue("1");
    box.CommitItemDefault();
    EXPECT_TRUE(box.SavePresets());
    EXPECT_FALSE(std::filesystem::exists(folder / "presets.ini"));

    load("[Other]\nk=v\n[Echo]\nItemDefault=9\nItem0=A|1\nItem1=B|2\nItem2=C|3\nStale=x\n");
    list()->setCurrentRow(2);
    click("BtnDel");
    box.ClearItemDefault();
    box.AddItemDefaultValue("44100");
    box.AddItemDefaultBool(true);
    box.AddItemDefaultValue("");
    box.CommitItemDefault();
    ASSERT_TRUE(box.SavePresets());
    // Saving keeps the other section and rewrites Echo with only ItemDefault and the Item keys
    // renumbered from 0. Stale and the deleted C are dropped, true is written as 1, and the empty
    // value becomes an empty field.
    EXPECT_EQ(readFile(folder / "presets.ini"), "[Other]\nk=v\n\n[Echo]\nItemDefault=44100|1|\nItem0=A|1\nItem1=B|2\n");
    EXPECT_TRUE(prompts.allAnswersUsed());

    // ClearPresets empties the presets, the list and the last-used values.
    box.ClearPresets();
    EXPECT_TRUE(box.presets().isEmpty());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(box.itemDefault(), "");
    EXPECT_EQ(box.GetItemDefaultValue(1), "");
}

// Texts the owner hands (tag texts among them) come back at their own positions after a save and a load, as presets
// and as last-used values; a "|" or the escape inside a value is stored behind the escape, anything else as before.
TEST_F(PresetBox, ValuesHoldingTheSeparatorReadBackAsTyped) {
    // ESC is the character the stored form puts before a | or another ESC inside a value.
    const QString esc(QChar(0x1B));
    struct Case {
        QStringList values;
        std::string stored; // the preset named "P" in the file
    } cases[] = {
        {{"AC|DC", "44100", "1"}, "P|AC\x1b|DC|44100|1"},
        {{"|", "||", "x|"}, "P|\x1b||\x1b|\x1b||x\x1b|"},
        {{"a" + esc + "b", esc, esc + "|"},
         "P|a\x1b\x1b"
         "b|\x1b\x1b|\x1b\x1b\x1b|"},
        {{"", "a|b", ""}, "P||a\x1b|b|"},
        {{"C:\\rec\\", "2"}, "P|C:\\rec\\|2"},
        {{"标题", "", ""}, "P|标题||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        load("[Echo]\n");
        ownerValues(c.values);
        prompts.answerText("P");
        click("BtnAdd");
        box.ClearItemDefault();
        for (const QString& v : c.values) box.AddItemDefaultValue(v);
        box.CommitItemDefault();
        ASSERT_TRUE(box.SavePresets());
        // ItemDefault holds the same values without the name, so its stored text is the preset's
        // text minus the leading P|.
        EXPECT_EQ(readFile(folder / "presets.ini"),
                  "[Echo]\nItemDefault=" + c.stored.substr(2) + "\nItem0=" + c.stored + "\n");

        // A fresh box loads the saved file, so the read-back rests only on what the file holds.
        TPresetManagerPro again(prompts);
        again.LoadPresets(QString::fromStdString(ini()), "Echo");
        QStringList chosen;
        again.setListBoxOnClick([&](TPresetManagerPro& p) {
            // Reads one position past the last value, which must come back empty.
            for (int i = 1; i <= c.values.size() + 1; ++i) chosen << p.GetSelectedValue(i);
        });
        auto* names = again.findChild<QListWidget*>("LstBoxItems");
        ASSERT_EQ(names->count(), 1);
        EXPECT_EQ(names->item(0)->text(), "P");
        names->setCurrentRow(0);
        EXPECT_EQ(chosen, c.values + QStringList{""}) << "nothing past the last value";
        QStringList lastUsed;
        for (int i = 1; i <= c.values.size() + 1; ++i) lastUsed << again.GetItemDefaultValue(i);
        EXPECT_EQ(lastUsed, c.values + QStringList{""});
    }

    // Renaming a preset keeps its values where they were.
    list()->setCurrentRow(0);
    // After the loop the file holds the last case, so Q keeps 标题 and an empty field at positions 1
    // and 2.
    prompts.answerText("Q");
    click("BtnRename");
    box.SavePresets();
    box.LoadPresets(QString::fromStdString(ini()), "Echo");
    list()->setCurrentRow(0);
    EXPECT_EQ(box.GetSelectedValue(0), "Q");
    EXPECT_EQ(box.GetSelectedValue(1), "标题");
    EXPECT_EQ(box.GetSelectedValue(2), "");
}

TEST(PresetField, SplitsOnAnySeparatorAndCountsEmptyFields) {
    struct Case {
        const char* text;
        const char* separators;
        int index;
        const char* field;
        bool beyondEnd;
    } cases[] = {
        {"a||b", "|", 0, "a", false},   {"a||b", "|", 1, "", false},  {"a||b", "|", 2, "b", false},
        {"a||b", "|", 3, "b", true},    {"", "|", 0, "", false},      {"", "|", 1, "", true},
        {"a,b;c", ";,", 2, "c", false}, {"Mono|", "|", 1, "", false}, {"x", "|", -1, "x", true},
    };
    // Any character in separators splits the text, and adjacent or trailing separators yield empty
    // fields. An index past the end returns the last field and sets beyondEnd, as does −1 on the
    // one-field x.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.index));
        // beyondEnd starts as the opposite of the expected result, so the check proves that
        // GetField wrote it.
        bool beyondEnd = !c.beyondEnd;
        EXPECT_EQ(TPresetManagerPro::GetField(c.text, c.separators, c.index, beyondEnd), c.field);
        EXPECT_EQ(beyondEnd, c.beyondEnd);
    }
}

// Switches the C library's numbers to a comma-decimal locale: an installed one, or one built into folder with
// localedef. False when neither can be had.
bool commaDecimalCLocale(const TestFolder& folder, ScopedEnvironment& env) {
    // A locale counts only if setlocale accepts it and its decimal point is a comma.
    auto comma = [](const char* name) {
        return std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (comma(name)) return true;
    const auto locales = folder / "locales";
    std::filesystem::create_directories(locales);
    // localedef compiles de_DE into the test folder, and LOCPATH then points the C library at that
    // folder.
    if (!velmor::test::runProcess({"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()}).ok())
        return false;
    env.set("LOCPATH", locales.string());
    return comma("de_DE.UTF-8");
}

// The owner's floats survive a comma-decimal locale: written with ".", read with "." or ",".
TEST_F(PresetBox, FloatsKeepTheirValueUnderACommaDecimalLocale) {
    // Both the C and the Qt locale are saved here and restored once the values have been read,
    // before the expectations on them run.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ScopedEnvironment env;
    const bool cLocale = commaDecimalCLocale(folder, env);
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // always there: Qt carries its own data
    ASSERT_EQ(QLocale().decimalPoint(), ",");

    load("[Echo]\n");
    box.setButtonAddOnClick([](TPresetManagerPro& b) {
        b.AddNewPresetFloat(2.5);
        b.AddNewPresetFloat(-0.125);
        // A value handed in as the text 1,75 is stored as typed, yet it reads back as 1.75.
        b.AddNewPresetValue("1,75");
    });
    prompts.answerText("Halb");
    click("BtnAdd");
    box.ClearItemDefault();
    box.AddItemDefaultFloat(44100.5);
    box.CommitItemDefault();
    ASSERT_TRUE(box.SavePresets());
    box.LoadPresets(QString::fromStdString(ini()), "Echo");
    list()->setCurrentRow(0);
    double v[4] = {};
    const bool read[4] = {box.GetSelectedFloat(1, v[0], 0), box.GetSelectedFloat(2, v[1], 0),
                          box.GetSelectedFloat(3, v[2], 0), box.GetItemDefaultFloat(1, v[3], 0)};

    QLocale::setDefault(qtBefore);
    std::setlocale(LC_NUMERIC, before.c_str());
    // Floats are written with a point whatever the locale.
    EXPECT_EQ(readFile(folder / "presets.ini"), "[Echo]\nItemDefault=44100.5\nItem0=Halb|2.5|-0.125|1,75\n");
    for (bool r : read) EXPECT_TRUE(r);
    EXPECT_EQ(v[0], 2.5);
    EXPECT_EQ(v[1], -0.125);
    EXPECT_EQ(v[2], 1.75);
    EXPECT_EQ(v[3], 44100.5);
    if (!cLocale)
        GTEST_SKIP() << "no comma-decimal C locale installed and localedef could not build de_DE: only Qt's "
                        "default locale was comma-decimal here";
}

TEST_F(PresetBox, ChineseCaptionsAndQuestions) {
    box.setLanguage(TPresetManagerPro::Chinese);
    EXPECT_EQ(button("BtnAdd")->text(), "添加(&A)");
    EXPECT_EQ(button("BtnDel")->text(), "删除(&D)");
    EXPECT_EQ(button("BtnRename")->text(), "更名(&R)");
    load("[Echo]\nItem0=旧|1\n");
    ownerValues({"1"});
    click("BtnAdd");
    list()->setCurrentRow(0);
    click("BtnRename");
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].request.caption, "请输入预设的名字");
    // The add question ends in two ideographic spaces (U+3000).
    EXPECT_EQ(prompts.asked()[0].request.text, QString("为空则取消添加：") + QChar(0x3000) + QChar(0x3000));
    EXPECT_EQ(prompts.asked()[1].request.caption, "请输入该预设的新名字");
    EXPECT_EQ(prompts.asked()[1].request.text, "为空则取消修改：");
    box.setLanguage(TPresetManagerPro::English);
    EXPECT_EQ(button("BtnRename")->text(), "&Rename");
}

TEST_F(PresetBox, ChildrenAreLaidOutOnResize) {
    const int h = QFontMetrics(box.font()).height();
    // With font height h, the list starts at 4 + h and leaves room for the buttons below, giving a
    // height of 200 − 18 − 2h.
    EXPECT_EQ(list()->geometry(), QRect(2, 4 + h, 296, 200 - 18 - 2 * h));
    const int top = 200 - 11 - h;
    // The buttons share one row, 11 + h above the bottom and h + 9 high. At width 300 they sit
    // every 100 pixels, and the last takes what is left: 300 − 2 − 202 = 96.
    EXPECT_EQ(button("BtnAdd")->geometry(), QRect(2, top, 98, h + 9));
    EXPECT_EQ(button("BtnDel")->geometry(), QRect(102, top, 98, h + 9));
    EXPECT_EQ(button("BtnRename")->geometry(), QRect(202, top, 96, h + 9));

    box.resize(151, 120);
    EXPECT_EQ(list()->geometry(), QRect(2, 4 + h, 147, 120 - 18 - 2 * h));
    // At width 151, Rename starts at 102 and takes the rest: 151 − 2 − 102 = 47.
    EXPECT_EQ(button("BtnRename")->geometry(), QRect(102, 120 - 11 - h, 47, h + 9));
}

TEST(QtPromptsText, OneLineInputShowsPlainTextAndCancelGivesTheDefault) {
    QtPrompts prompts;
    // whenModal answers the dialog that inputText opens, from inside that dialog's own event loop.
    whenModal<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), "请输入预设的名字");
        EXPECT_EQ(d->labelText(), "<b>名字</b>：");
        ASSERT_NE(d->findChild<QLabel*>(), nullptr);
        // The label is plain text, so <b> shows as typed rather than as bold.
        EXPECT_EQ(d->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        EXPECT_EQ(d->textValue(), "旧");
        d->setTextValue("新");
        d->accept();
    });
    EXPECT_EQ(prompts.inputText("请输入预设的名字", "<b>名字</b>：", "旧"), "新");
    whenModal<QInputDialog>([](QInputDialog* d) {
        d->setTextValue("typed");
        // Rejecting returns the default even after text was typed.
        d->reject();
    });
    EXPECT_EQ(prompts.inputText("c", "p", "default"), "default");
}
