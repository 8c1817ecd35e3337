/*
 * Drives the Qt prompt service and the folder picker through real dialogs. Each test first hands
 * whenModal a handler for the dialog type it expects, then makes the call that shows the dialog.
 * The handler checks the dialog and ends it by clicking, closing, accepting or rejecting. The
 * value the call returns is then compared with what the handler chose.
 */
#include "QtPrompts.h"
#include "BrowseForFolder.h"
#include "ModalHelper.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmor;

TEST(QtPrompts, MessageBoxKeepsTextPlainAndHonoursDefaultAndPosition) {
    QtPrompts prompts;
    PromptRequest r;
    r.caption = "标题";
    // Markup and an ampersand in the text check that the box shows it unchanged, as plain text.
    r.text = "<i>文件</i> a&b.wav";
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNoCancel;
    r.defaultAnswer = PromptAnswer::No;
    r.position = QPoint(40, 50);
    whenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "标题");
        EXPECT_EQ(box->text(), "<i>文件</i> a&b.wav");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->pos(), QPoint(40, 50));
        ASSERT_NE(box->defaultButton(), nullptr);
        // Clicking the default button must give No, the requested default answer.
        box->defaultButton()->click();
    });
    EXPECT_EQ(prompts.ask(r), PromptAnswer::No);
}

TEST(QtPrompts, ClosingABoxAnswersCancelOrOk) {
    QtPrompts prompts;
    // Closing a box without pressing a button answers Cancel when Cancel is offered; a box with
    // only Ok answers Ok.
    whenModal<QMessageBox>([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(prompts.question("t", "q", PromptButtons::YesNoCancel), PromptAnswer::Cancel);
    whenModal<QMessageBox>([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(prompts.ask({"t", "m", PromptIcon::Information, PromptButtons::Ok, {}, {}}), PromptAnswer::Ok);
}

// Each test gets a fresh temporary folder holding two nested non-ASCII folders to pick from.
class FolderPicker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(QDir(temp.path()).mkpath("录音/子目录"));
    }
    QTemporaryDir temp;
};

TEST_F(FolderPicker, ReturnsTheChosenFolderWithoutTrailingSlash) {
    const QString chosen = temp.path() + "/录音/子目录";
    whenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "选择文件夹");
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
        // The trailing slash is added here so that the test can check the picker strips it from
        // the result.
        d->setDirectory(chosen + "/");
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, public through QDialog
    });
    // A non-empty start value shows that the picker overwrites the output string.
    QString folder = "stale";
    BrowseForFolder(nullptr, "选择文件夹", folder, temp.path());
    EXPECT_EQ(folder, chosen);
}

TEST_F(FolderPicker, RootKeepsItsSlashAndCancelGivesEmpty) {
    whenModal<QFileDialog>([](QFileDialog* d) {
        d->setDirectory("/");
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, public through QDialog
    });
    QString folder;
    BrowseForFolder(nullptr, "p", folder, temp.path());
    EXPECT_EQ(folder, "/");

    // Rejecting must clear the output even though it held a value before.
    whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    folder = "stale";
    BrowseForFolder(nullptr, "p", folder, temp.path());
    EXPECT_TRUE(folder.isEmpty());
}

TEST_F(FolderPicker, PromptsServiceChoosesThroughThePicker) {
    QtPrompts prompts;
    whenModal<QFileDialog>([&](QFileDialog* d) {
        // The dialog must open at the folder passed to chooseFolder, and accepting it returns that
        // folder.
        EXPECT_EQ(d->directory().absolutePath(), QDir(temp.path() + "/录音").absolutePath());
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, public through QDialog
    });
    EXPECT_EQ(prompts.chooseFolder("p", temp.path() + "/录音"), temp.path() + "/录音");
}
