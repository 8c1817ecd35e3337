/*
 * Tests the help pages with a temporary Help folder and a recording shell opener. It checks that
 * an existing page is handed to xdg-open as a file URL, that a missing page or a failed open is
 * told with its path, and that the build ships its dialogs' pages.
 */
#include "HelpPages.h"
#include "ScriptedPrompts.h"
#include "ShellOpen.h"
#include "TestFiles.h"
#include "TestFolder.h"

#include <QFileInfo>

#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmor;

namespace {

class HelpPagesTest : public ::testing::Test {
protected:
    HelpPagesTest() {
        std::filesystem::create_directory(folder / "Help");
        // Each call the help code makes is recorded as the program plus its arguments, and answers
        // openerWorks.
        platform::setShellOpener([this](const QString& program, const QStringList& args) {
            opened << (QStringList{program} + args);
            return openerWorks;
        });
    }
    // The real opener is put back, so later tests do not use this fixture's lambda.
    ~HelpPagesTest() override { platform::resetShellOpener(); }

    test::TestFolder folder{"help"};
    QString helpFolder = QString::fromStdString(folder.str("Help"));
    ScriptedPrompts prompts;
    QList<QStringList> opened;
    bool openerWorks = true;
};

TEST_F(HelpPagesTest, APageThatIsThereGoesToTheBrowserAsAFileUrl) {
    test::writeFile(folder / "Help/1202.html", "<html></html>");
    EXPECT_TRUE(showHelpContext(1202, prompts, helpFolder));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0], QStringLiteral("xdg-open"));
    // The argument is a file URL, and toLocalFile turns it back into the page's path.
    EXPECT_EQ(QUrl(opened[0][1]).toLocalFile(), QString::fromStdString(folder.str("Help/1202.html")));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(HelpPagesTest, AMissingPageOrBrowserIsToldWithThePath) {
    test::writeFile(folder / "Help/101.html", "<html></html>");
    // A missing page never reaches the opener.
    EXPECT_FALSE(showHelpContext(112, prompts, helpFolder));
    EXPECT_TRUE(opened.isEmpty());
    openerWorks = false;
    // Here the page exists but the opener fails, which is the second box.
    EXPECT_FALSE(showHelpContext(101, prompts, helpFolder));
    ASSERT_EQ(prompts.asked().size(), 2u);
    for (const auto& asked : prompts.asked()) EXPECT_EQ(asked.request.caption, QStringLiteral("错误"));
    EXPECT_EQ(prompts.asked()[0].request.text, QStringLiteral("找不到帮助文件：") + helpPagePath(112, helpFolder));
    EXPECT_EQ(prompts.asked()[1].request.text, QStringLiteral("无法打开帮助文件：") + helpPagePath(101, helpFolder));
}

TEST(HelpPages, TheProgramShipsThePagesOfItsDialogs) {
    // VELMOR_BIN_DIR names the folder whose Help subfolder holds the shipped pages.
    const QString shipped = qEnvironmentVariable("VELMOR_BIN_DIR") + QStringLiteral("/Help");
    for (int context : {101, 112, 1202, 1203})
        EXPECT_TRUE(QFileInfo(helpPagePath(context, shipped)).isFile()) << context;
    // Beside the running program: the tests' own folder here.
    EXPECT_TRUE(helpPagePath(101).endsWith(QStringLiteral("/Help/101.html")));
}

} // namespace
