// The tool items of the Tools menu: their tags and images, their removal, and real starts of a recording script.
#include "ToolsFixture.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace velmor;
using namespace velmor::test;

namespace {

class ToolsMenuTest : public ToolsFixture {
protected:
    ToolsMenuTest() {
        fs::create_directories(folder / "bin");
        fs::create_directories(folder / "work dir");
        fs::create_directories(folder / "data/applications");
        env.set("PATH", folder.str("bin") + ":/usr/bin:/bin");
    }
    // A script that writes its arguments, one per line in brackets, then its working folder into record.
    void makeRecorder(const fs::path& file, const fs::path& record) {
        writeFile(file, "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; pwd; } > '" + record.string() +
                            ".part'\nmv '" + record.string() + ".part' '" + record.string() + "'\n");
        fs::permissions(file, fs::perms::owner_all);
    }
    // The lines the recorder wrote; empty when it did not run within 10 s.
    static std::vector<std::string> waitForRecord(const fs::path& record) {
        QElapsedTimer clock;
        clock.start();
        while (!fs::exists(record) && clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return readLines(record);
    }
    void build() { BuildToolsMenu(&menu, *options, prompts, images()); }
    void remove() { RemoveToolItems(&menu, images()); }
    // A square of one colour and a desktop entry that gives it to programs of this name: by its path, or by a name
    // found in the pixmaps folder beside the applications folder.
    void makeDesktopEntry(const std::string& program, Qt::GlobalColor colour, bool byName) {
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(colour);
        const fs::path file = byName ? folder / "data/pixmaps" / (program + "-icon.png") : folder / (program + ".png");
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(square.save(q(file)));
        writeFile(folder / "data/applications" / (program + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=Test\nExec=" + program +
                      " %F\nIcon=" + (byName ? program + "-icon" : file.string()) + "\n");
    }
};

TEST_F(ToolsMenuTest, ItemsFollowTheBuiltInsWithTagsAndImagesAndGoAgainWithTheirImages) {
    makeRecorder(folder / "bin/velmor-test-tool", folder / "unused");
    makeRecorder(folder / "bin/velmor-named-tool", folder / "unused");
    makeDesktopEntry("velmor-test-tool", Qt::red, false);
    makeDesktopEntry("velmor-named-tool", Qt::blue, true);
    options->Tools = {{"Missing", "/no/such/program", "", ""},
                      {"On the path", "velmor-test-tool", "", ""},
                      {"Shell", "/bin/sh", "", ""},
                      {"Named icon", folder.str("bin/velmor-named-tool").c_str(), "", ""}};
    ASSERT_EQ(images()->count(), 3);
    const QImage generic = images()->image(kToolImageGeneric);
    build();
    const QList<QAction*> all = menu.actions();
    ASSERT_EQ(all.size(), 7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i]->property("Tag").toInt(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all[3 + i]->property("Tag").toInt(), i + 1);
        EXPECT_EQ(all[3 + i]->text(), options->Tools[i].MItemCaption);
    }
    // Only the programs named by a desktop entry get an image of their own.
    EXPECT_EQ(all[3]->property("ImageIndex").toInt(), kToolImageGeneric);
    EXPECT_EQ(all[4]->property("ImageIndex").toInt(), 3);
    EXPECT_EQ(all[5]->property("ImageIndex").toInt(), kToolImageGeneric);
    EXPECT_EQ(all[6]->property("ImageIndex").toInt(), 4);
    ASSERT_EQ(images()->count(), 5);
    EXPECT_NE(images()->image(3), generic);
    EXPECT_EQ(images()->image(3).pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(images()->image(4).pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_FALSE(all[4]->icon().isNull());

    remove();
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[2]->objectName(), QStringLiteral("MItemToolsLine"));
    EXPECT_EQ(images()->count(), 3);
    EXPECT_EQ(images()->image(kToolImageGeneric), generic);
}

TEST_F(ToolsMenuTest, AToolStartsWithItsArgumentsInItsWorkingFolder) {
    makeRecorder(folder / "bin/velmor-test-tool", folder / "record");
    makeRecorder(folder / "record.sh", folder / "record2");
    options->Tools = {{"Path", "velmor-test-tool", folder.str("work dir").c_str(), "-a \"b c\""},
                      {"Full", folder.str("record.sh").c_str(), "", ""}};
    build();
    toolItems()[0]->trigger();
    EXPECT_EQ(waitForRecord(folder / "record"), (std::vector<std::string>{"[-a]", "[b c]", folder.str("work dir")}));
    toolItems()[1]->trigger();
    EXPECT_EQ(waitForRecord(folder / "record2"), (std::vector<std::string>{QDir::currentPath().toStdString()}));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(ToolsMenuTest, AToolThatCannotStartSaysSo) {
    // Missing; in the current folder only (never searched); a working folder that is not there.
    makeRecorder(folder / "work dir/velmor-here-only", folder / "record");
    ASSERT_TRUE(QDir::setCurrent(q(folder / "work dir")));
    env.set("PATH", folder.str("bin") + ":.:");
    options->Tools = {{"Missing", folder.str("bin/none").c_str(), "", ""},
                      {"Here", "velmor-here-only", "", ""},
                      {"No folder", "/bin/true", folder.str("gone").c_str(), ""}};
    build();
    for (QAction* item : toolItems()) item->trigger();
    QDir::setCurrent(QDir::rootPath());
    ASSERT_EQ(prompts.asked().size(), 3u);
    for (const auto& asked : prompts.asked()) {
        EXPECT_EQ(asked.request.caption, QStringLiteral("错误"));
        EXPECT_EQ(asked.request.text, QStringLiteral("调用工具失败！"));
    }
    EXPECT_FALSE(fs::exists(folder / "record"));
}

} // namespace
