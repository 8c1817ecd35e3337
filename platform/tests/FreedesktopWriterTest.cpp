// The freedesktop writer's texts: Exec quoting and string escaping as the Desktop Entry rules want them, and
// mimeapps.list edits that give the user's file back unchanged once our ID is taken out again.

#include "FreedesktopWriter.h"

#include <gtest/gtest.h>

using namespace velmor::platform;

TEST(DesktopExec, ArgumentsWithReservedCharactersAreQuotedAndEscapedAndPercentIsDoubled) {
    const struct {
        const char* argument;
        const char* exec;
    } cases[] = {
        {"/opt/velmor/velmor", "/opt/velmor/velmor"},
        {"/opt/100%/velmor", "/opt/100%%/velmor"},
        {"", R"("")"},
        {"/home/a b/velmor", R"("/home/a b/velmor")"},
        {R"(/x/"q"/v)", R"("/x/\"q\"/v")"},
        {"/x/$HOME/v", R"("/x/\$HOME/v")"},
        {"/x/`id`/v", R"("/x/\`id\`/v")"},
        {R"(/x/a\b/v)", R"("/x/a\\b/v")"},
        {"/x/100% a/v", R"("/x/100%% a/v")"},
    };
    for (const auto& c : cases) EXPECT_EQ(desktopExecArgument(c.argument), c.exec) << c.argument;
    // The string rule comes on top: a backslash of the quoting is doubled again in the file.
    EXPECT_EQ(desktopStringValue(desktopExecArgument("/x/$/v")), R"("/x/\\$/v")");
    EXPECT_EQ(desktopStringValue("a\nb\tc"), R"(a\nb\tc)");
    EXPECT_EQ(desktopStringValue(" lead"), R"(\slead)");
}

TEST(MimeApps, PrependAppendAndRemoveGiveTheSeededFileBack) {
    const QByteArray seeded = "# mine\n[Default Applications]\naudio/mpeg=other.desktop;\naudio/x-wav=old.desktop\n\n"
                              "[Removed Associations]\nvideo/mp4=bad.desktop;\n";
    MimeAppsList list(seeded);
    list.prepend(kDefaultApplications, "audio/x-wav", "velmor.desktop");
    list.prepend(kAddedAssociations, "audio/x-wav", "velmor.desktop");
    list.append(kAddedAssociations, "audio/mpeg", "velmor.desktop");
    list.append(kAddedAssociations, "audio/mpeg", "velmor.desktop"); // a second time changes nothing
    list.prepend(kDefaultApplications, "audio/flac", "velmor.desktop");
    EXPECT_EQ(list.ids(kDefaultApplications, "audio/x-wav"), QStringList({"velmor.desktop", "old.desktop"}));
    EXPECT_EQ(list.ids(kDefaultApplications, "audio/mpeg"), QStringList({"other.desktop"}));
    EXPECT_EQ(list.ids(kAddedAssociations, "audio/mpeg"), QStringList({"velmor.desktop"}));
    EXPECT_EQ(list.ids(kDefaultApplications, "audio/flac"), QStringList({"velmor.desktop"}));
    // The new keys go into their group, not into the group that follows it.
    const QByteArray text = list.data();
    EXPECT_LT(text.indexOf("audio/flac="), text.indexOf("[Removed Associations]"));

    list.remove("velmor.desktop");
    EXPECT_EQ(list.data(), seeded);
}

TEST(MimeApps, AnIdAppendedToAValueWithoutItsClosingSemicolonComesOutAsItStood) {
    MimeAppsList list("[Added Associations]\naudio/ogg=a.desktop;b.desktop\n");
    list.append(kAddedAssociations, "audio/ogg", "velmor.desktop");
    EXPECT_EQ(list.ids(kAddedAssociations, "audio/ogg"), QStringList({"a.desktop", "b.desktop", "velmor.desktop"}));
    list.remove("velmor.desktop");
    EXPECT_EQ(list.data(), "[Added Associations]\naudio/ogg=a.desktop;b.desktop\n");
    MimeAppsList empty;
    empty.prepend(kDefaultApplications, "audio/x-wav", "velmor.desktop");
    empty.remove("velmor.desktop");
    EXPECT_EQ(empty.data(), "");
}
