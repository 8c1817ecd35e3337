/*
 * Drives the yes/no dialog with its "no more" box through each way of closing it. It checks the
 * returned code, the box's value passed back through the out-parameter, the texts and the default
 * button. Each test first hands whenModal a callback that acts on the dialog, then calls Execute.
 * The callback finds widgets by object name, so ButtonYes, ButtonNo, LabelText and CheckBoxNoMore
 * must keep those names. The last test reaches the same dialog through QtPrompts and checks that
 * its title and question arrive and that a window close maps to Cancel.
 */
#include "ModalHelper.h"
#include "QtPrompts.h"
#include "TDialogYesNoWithNoMore.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using velmor::TDialogYesNoWithNoMore;

namespace {

// The five ways a user can end the dialog; closeBy turns each into a click, a key press or a close
// call.
enum class Close { Yes, No, Escape, Enter, WindowClose };

// One row of the table: how the dialog is closed, whether the box is ticked first, and the code
// Execute must return.
struct Case {
    const char* name;
    Close how;
    bool tick;
    int result;
};

void closeBy(TDialogYesNoWithNoMore* d, Close how) {
    switch (how) {
    case Close::Yes:
        QTest::mouseClick(d->findChild<QPushButton*>("ButtonYes"), Qt::LeftButton);
        break;
    case Close::No:
        QTest::mouseClick(d->findChild<QPushButton*>("ButtonNo"), Qt::LeftButton);
        break;
    case Close::Escape:
        QTest::keyClick(d, Qt::Key_Escape);
        break;
    case Close::Enter:
        // Return goes to the Yes button itself, the default button, not to the dialog.
        QTest::keyClick(d->findChild<QPushButton*>("ButtonYes"), Qt::Key_Return);
        break;
    case Close::WindowClose:
        // close() ends the dialog without either button, the path the table expects to give 2.
        d->close();
        break;
    }
}

} // namespace

TEST(DialogYesNoWithNoMore, AnswersAndTheNoMoreBox) {
    // Yes and Enter give 6, No and Escape give 7, and a window close gives 2, whatever the box
    // shows.
    const Case cases[] = {
        {"Yes with the box ticked", Close::Yes, true, 6},     {"Yes", Close::Yes, false, 6},
        {"No with the box ticked", Close::No, true, 7},       {"Escape is No", Close::Escape, false, 7},
        {"Enter is the default Yes", Close::Enter, false, 6}, {"window close is Cancel", Close::WindowClose, true, 2},
    };
    // One dialog serves every case, so a tick left over from an earlier case would show up in
    // startedUnticked.
    TDialogYesNoWithNoMore dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool startedUnticked = false;
        whenModal<TDialogYesNoWithNoMore>([&](TDialogYesNoWithNoMore* d) {
            auto* box = d->findChild<QCheckBox*>("CheckBoxNoMore");
            startedUnticked = !box->isChecked();
            box->setChecked(c.tick);
            closeBy(d, c.how);
        });
        // noMore starts as the opposite of the expected tick, so the check below passes only if
        // Execute writes the out-parameter; for a ticked case it starts false and must come back
        // true.
        bool noMore = !c.tick;
        EXPECT_EQ(dialog.Execute("要保存吗？", "Velmor", noMore), c.result);
        EXPECT_EQ(noMore, c.tick);
        EXPECT_TRUE(startedUnticked) << "Execute must clear the box of an earlier run";
    }
}

TEST(DialogYesNoWithNoMore, TextsAndLayout) {
    TDialogYesNoWithNoMore dialog;
    whenModal<TDialogYesNoWithNoMore>([](TDialogYesNoWithNoMore* d) {
        EXPECT_EQ(d->windowTitle(), "标题");
        // The text looks like markup but must be shown literally, which the PlainText format below
        // confirms.
        EXPECT_EQ(d->findChild<QLabel*>("LabelText")->text(), "<b>不是富文本</b>");
        EXPECT_EQ(d->findChild<QLabel*>("LabelText")->textFormat(), Qt::PlainText);
        EXPECT_EQ(d->findChild<QPushButton*>("ButtonYes")->text(), "是(&Y)");
        EXPECT_EQ(d->findChild<QPushButton*>("ButtonNo")->text(), "否(&N)");
        EXPECT_EQ(d->findChild<QCheckBox*>("CheckBoxNoMore")->text(), "以后不再提示这个问题(&G)");
        EXPECT_TRUE(d->findChild<QPushButton*>("ButtonYes")->isDefault());
        // These are lower bounds only, so a larger font or style may grow the dialog.
        EXPECT_GE(d->width(), 359);
        EXPECT_GE(d->height(), 73);
        d->findChild<QPushButton*>("ButtonNo")->click();
    });
    bool noMore = false;
    EXPECT_EQ(dialog.Execute("<b>不是富文本</b>", "标题", noMore), 7);
}

TEST(QtPrompts, YesNoWithNoMoreGoesThroughTheDialog) {
    velmor::QtPrompts prompts;
    QString title, text;
    whenModal<TDialogYesNoWithNoMore>([&](TDialogYesNoWithNoMore* d) {
        title = d->windowTitle();
        text = d->LabelText->text();
        d->CheckBoxNoMore->setChecked(true);
        d->close();
    });
    // Here the title comes first and the question second, the reverse of Execute's argument order.
    const velmor::NoMoreAnswer a = prompts.askYesNoWithNoMore("标题", "问题");
    EXPECT_EQ(title, "标题");
    EXPECT_EQ(text, "问题");
    // Closing the window yields Cancel, and the ticked box still comes back as noMore.
    EXPECT_EQ(a.answer, velmor::PromptAnswer::Cancel);
    EXPECT_TRUE(a.noMore);
}
