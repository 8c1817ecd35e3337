#pragma once
// What the tools tests share: options in a private folder, scripted prompts, the data module's image lists, a Tools
// menu with the three built-in items, and the answer to the properties dialog when it next shows.

#include "ModalAnswer.h"
#include "ScopedEnvironment.h"
#include "ScriptedPrompts.h"
#include "TDataModules.h"
#include "TDlgToolsConfigure.h"
#include "TDualImageList.h"
#include "TOptions.h"
#include "TestFolder.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace velmor::test {

inline QString q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

inline QPushButton* button(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<QPushButton*>(QLatin1String(name));
    EXPECT_TRUE(b) << name;
    return b;
}

class ToolsFixture : public ::testing::Test {
protected:
    ToolsFixture() {
        TOptionsEnvironment e;
        e.IniFileName = q(folder / "velmor.ini");
        e.PersonalFolder = q(folder.path());
        e.SystemTempPath = [this] { return q(folder.path()); };
        options = std::make_unique<TOptions>(e);
        options->Load();
        for (const char* name : {"MItemOptionsMixer", "MItemToolsConfigure"})
            menu.addAction(QString::fromLatin1(name))->setObjectName(QLatin1String(name));
        menu.addSeparator()->setObjectName(QStringLiteral("MItemToolsLine"));
        // No desktop entry of the user's or the machine's gets in the way.
        env.set("XDG_DATA_HOME", folder.str("data-home"));
        env.set("XDG_DATA_DIRS", folder.str("data"));
    }

    TDualImageList* images() const { return modules.dualList(QStringLiteral("Tools")); }
    QList<QAction*> toolItems() const {
        QList<QAction*> items;
        for (QAction* a : menu.actions())
            if (a->property("Tag").toInt() != 0) items << a;
        return items;
    }

    // The values the properties dialog showed when it was answered.
    struct Shown {
        QString caption, execution, parameters, workingDir;
    };
    // Types the four values into the next properties dialog and closes it with OK (or Cancel).
    void answerProperties(const QStringList& values, bool ok, Shown* shown = nullptr) {
        whenModal([values, ok, shown](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("DlgToolProperties"));
            const char* names[] = {"EditMItemCaption", "EditExecution", "EditParameters", "EditWorkingDir"};
            QString before[4];
            for (int i = 0; i < 4; ++i) {
                auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(names[i]));
                before[i] = edit->text();
                edit->setText(values.value(i));
            }
            if (shown) *shown = {before[0], before[1], before[2], before[3]};
            button(dialog, ok ? "ButtonOK" : "ButtonCancel")->click();
        });
    }

    TestFolder folder{"tools"};
    ScopedEnvironment env;
    ScriptedPrompts prompts;
    std::unique_ptr<TOptions> options;
    TDataModules modules;
    QMenu menu;
};

} // namespace velmor::test
