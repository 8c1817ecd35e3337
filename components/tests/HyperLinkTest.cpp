/*
 * Checks the link label: its colours on hovering, leaving and clicking, and the fixed link colour
 * when it is not mouse sensitive. It also checks which addresses a click hands to the shell and
 * how files become file URLs. OpenerRecorder swaps the platform shell opener for one that records
 * the program and its arguments, so no real program starts. The recorder's lifetime bounds the
 * swap, and each case makes a fresh one so its call list starts empty. enter and leave send the
 * hover events straight to the widget instead of moving a real pointer.
 */
#include "ShellOpen.h"
#include "THyperLink.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace platform = velmor::platform;

using velmor::THyperLink;

namespace {

// Records what would have been started instead of starting it.
class OpenerRecorder {
public:
    OpenerRecorder() {
        // Each call is stored as one list, program first, then its arguments, and reported as
        // started.
        platform::setShellOpener([this](const QString& program, const QStringList& args) {
            calls << (QStringList{program} + args);
            return true;
        });
    }
    // Putting the real opener back here keeps the lambda, which captures this, from outliving the
    // recorder.
    ~OpenerRecorder() { platform::resetShellOpener(); }
    QList<QStringList> calls;
};

void enter(QWidget* w) {
    // Local, window and screen positions are all (1,1), inside the widget.
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(HyperLink, ColoursFollowTheMouseUntilClicked) {
    THyperLink link("http://127.0.0.1/");
    link.resize(120, 20);
    const QColor normal = link.fontColor();
    link.show();
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    enter(&link);
    EXPECT_EQ(link.fontColor(), QColor(Qt::blue));
    leave(&link);
    EXPECT_EQ(link.fontColor(), normal);

    int clicks = 0;
    // The clicked signal fires before isClicked turns true, so a handler still sees the link as
    // not followed.
    QObject::connect(&link, &THyperLink::clicked, [&] {
        ++clicks;
        EXPECT_FALSE(link.isClicked()) << "the owner's handler runs before the link counts as followed";
    });
    enter(&link);
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(link.isClicked());
    // Once clicked, the link stays red through any later enter and leave, until
    // setIsClicked(false).
    EXPECT_EQ(link.fontColor(), QColor(Qt::red));
    leave(&link);
    EXPECT_EQ(link.fontColor(), QColor(Qt::red));
    enter(&link);
    EXPECT_EQ(link.fontColor(), QColor(Qt::red));
    leave(&link);

    // Clearing the flag brings back the colour read before the first show.
    link.setIsClicked(false);
    EXPECT_EQ(link.fontColor(), normal);
}

TEST(HyperLink, NotMouseSensitiveShowsTheLinkColourAlways) {
    THyperLink link("x");
    link.setMouseSensitive(false);
    link.setLinkColor(Qt::darkGreen);
    link.show(); // properties are taken on first showing
    // With mouse sensitivity off, the link colour is shown from the start, and neither hovering
    // nor the clicked flag changes it.
    EXPECT_EQ(link.fontColor(), QColor(Qt::darkGreen));
    enter(&link);
    leave(&link);
    EXPECT_EQ(link.fontColor(), QColor(Qt::darkGreen));
    link.setIsClicked(true);
    link.setIsClicked(false);
    EXPECT_EQ(link.fontColor(), QColor(Qt::darkGreen));
}

TEST(HyperLink, OpensOnlyWebAndMailLinks) {
    struct Case {
        const char* address;
        bool opened;
    };
    // Only http, https and mailto open, and the scheme matches regardless of case. Other schemes,
    // plain paths, option-like text, an http address with nothing after the scheme and the empty
    // string open nothing.
    const Case cases[] = {
        {"http://127.0.0.1/velmor/update.html", true},
        {"https://127.0.0.1/a?b=c d", true},
        {"HTTP://127.0.0.1/", true},
        {"mailto:someone@127.0.0.1", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"velmor.desktop", false},
        {"javascript:alert(1)", false},
        {"ftp://127.0.0.1/", false},
        {"http://", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        OpenerRecorder recorder;
        THyperLink link(c.address);
        // The address is given both as the shown text and as the url.
        link.setUrl(c.address);
        link.resize(100, 20);
        QTest::mouseClick(&link, Qt::LeftButton);
        ASSERT_EQ(recorder.calls.size(), c.opened ? 1 : 0);
        // A click counts as followed even when nothing was opened.
        EXPECT_TRUE(link.isClicked());
        if (c.opened) {
            EXPECT_EQ(recorder.calls[0].size(), 2);
            EXPECT_EQ(recorder.calls[0][0], "xdg-open");
            // The address handed on is compared by scheme only, against the trimmed case text,
            // since its encoding may differ from the text.
            EXPECT_EQ(QUrl(recorder.calls[0][1]).scheme(), QUrl(QString(c.address).trimmed()).scheme());
        }
    }
}

TEST(ShellOpen, FilesAreOpenedAsFileUrls) {
    OpenerRecorder recorder;
    // A path with spaces, non-ASCII letters and a '#' must survive the trip to a file URL and back
    // unchanged.
    EXPECT_TRUE(platform::shellOpenFile("/tmp/a b/录音 #1.wav"));
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(QUrl(recorder.calls[0][1]).toLocalFile(), "/tmp/a b/录音 #1.wav");
    // A file URL naming another host and an smb URL are refused with false and never reach the
    // opener, so the count stays at one.
    EXPECT_FALSE(platform::shellOpenUrl(QUrl("file://otherhost/etc/passwd")));
    EXPECT_FALSE(platform::shellOpenUrl(QUrl("smb://host/share")));
    EXPECT_EQ(recorder.calls.size(), 1);
}
