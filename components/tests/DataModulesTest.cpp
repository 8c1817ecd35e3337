/*
 * Tests the embossed disabled look and its cache, the shape mask, dual and disabled image lists
 * following their sources, lazily filled lists, masked adds, and the data module that wires three
 * lists per group. glyph builds small images with black pixels on a ground colour, so each
 * expected pixel can be named by its coordinates.
 */
#include "EmbossDisabled.h"
#include "TDataModules.h"
#include "TDisabledImageList.h"
#include "TDualImageList.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// The highlight and shadow colours are passed explicitly, so the emboss expectations do not depend
// on the defaults.
const QColor kHi(255, 255, 255);
const QColor kShadow(128, 128, 128);

QImage glyph(QSize size, std::initializer_list<QPoint> black, QColor ground = Qt::white) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(ground);
    for (QPoint p : black) image.setPixelColor(p, Qt::black);
    return image;
}

} // namespace

// Two black pixels give two shadow pixels in place and two highlight pixels one step down and
// right, so 16 − 4 = 12 pixels stay transparent.
TEST(Emboss, HighlightDownRightThenShadowInPlace) {
    const QImage out = embossDisabled(glyph({4, 4}, {{1, 1}, {2, 1}}), kHi, kShadow);
    EXPECT_EQ(out.pixelColor(1, 1), kShadow);
    EXPECT_EQ(out.pixelColor(2, 1), kShadow) << "shadow is drawn over the highlight of its neighbour";
    EXPECT_EQ(out.pixelColor(2, 2), kHi);
    EXPECT_EQ(out.pixelColor(3, 2), kHi);
    int transparent = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) transparent += out.pixelColor(x, y).alpha() == 0;
    EXPECT_EQ(transparent, 12);
}

// Black and coloured pixels count as shape (index 1), while white and transparent pixels do not
// (index 0).
TEST(Emboss, WhiteAndTransparentPixelsAreNotPartOfTheShape) {
    QImage image = glyph({3, 3}, {{0, 0}}, Qt::transparent);
    image.setPixelColor(1, 1, Qt::white);
    image.setPixelColor(2, 2, QColor(200, 0, 0));
    const QImage mask = shapeMask(image);
    EXPECT_EQ(mask.pixelIndex(0, 0), 1);
    EXPECT_EQ(mask.pixelIndex(1, 1), 0);
    EXPECT_EQ(mask.pixelIndex(1, 0), 0);
    EXPECT_EQ(mask.pixelIndex(2, 2), 1);
}

TEST(ImageLists, DualListDrawsDisabledFromItsDisabledImages) {
    TImageList plain;
    TDualImageList dual;
    const QImage normal = glyph({16, 16}, {{5, 5}}, QColor(0, 200, 0));
    dual.add(normal);
    plain.add(glyph({16, 16}, {{3, 3}}));

    auto draw = [&](bool enabled) {
        QImage target(16, 16, QImage::Format_ARGB32);
        target.fill(Qt::transparent);
        QPainter p(&target);
        dual.draw(p, 0, 0, 0, enabled);
        return target;
    };
    // Without DisabledImages: the ordinary disabled drawing of the list's own image.
    EXPECT_EQ(draw(true).pixelColor(0, 0), QColor(0, 200, 0));
    // Without disabled images, the disabled draw still paints the opaque green ground.
    EXPECT_NE(draw(false).pixelColor(0, 0).alpha(), 0);

    dual.setDisabledImages(&plain);
    const QImage disabled = draw(false);
    // Once setDisabledImages is set, the disabled drawing is the embossed plain image at the same
    // pixels, and the transparent ground at (0,0) stays empty.
    const QImage expected = embossDisabled(plain.image(0));
    EXPECT_EQ(disabled.pixelColor(3, 3), expected.pixelColor(3, 3));
    EXPECT_EQ(disabled.pixelColor(0, 0).alpha(), 0);
    EXPECT_FALSE(dual.icon(0).pixmap(16, QIcon::Disabled).isNull());

    QSignalSpy dualChanged(&dual, &TImageList::changed);
    plain.add(glyph({16, 16}, {{1, 1}}));
    // Adding to the list used as disabled images signals the dual list exactly once.
    EXPECT_EQ(dualChanged.count(), 1);
}

// Image lists ask for the same look again and again: it is made once per image, and anew once the pixels change.
TEST(ImageLists, TheEmbossedLookIsMadeOncePerImage) {
    QImage image = glyph({16, 16}, {{2, 2}});
    const QImage first = embossDisabled(image);
    // Equal cache keys show that an equal copy reuses the cached result, while changing a pixel
    // yields a new image that includes it.
    EXPECT_EQ(embossDisabled(QImage(image)).cacheKey(), first.cacheKey());
    image.setPixelColor(5, 5, Qt::black);
    const QImage changed = embossDisabled(image);
    EXPECT_NE(changed.cacheKey(), first.cacheKey());
    EXPECT_NE(changed.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(first.pixelColor(5, 5).alpha(), 0);
}

TEST(ImageLists, DisabledListFollowsItsSourceAndForgetsAFreedOne) {
    auto* source = new TImageList;
    TDisabledImageList disabled;
    source->add(glyph({16, 16}, {{2, 2}}));
    disabled.setSourceImages(source);
    ASSERT_EQ(disabled.count(), 1);
    EXPECT_EQ(disabled.image(0).pixelColor(2, 2), embossDisabled(source->image(0)).pixelColor(2, 2));

    QSignalSpy changed(&disabled, &TImageList::changed);
    source->add(glyph({16, 16}, {{4, 4}}));
    EXPECT_EQ(disabled.count(), 2);
    EXPECT_EQ(changed.count(), 1);
    source->clear();
    EXPECT_EQ(disabled.count(), 0);

    delete source;
    // Deleting the source clears the pointer, and a rebuild with no source leaves the list empty.
    EXPECT_EQ(disabled.sourceImages(), nullptr);
    disabled.BuildDisabledImages();
    EXPECT_EQ(disabled.count(), 0);
}

// A list filled later makes its pictures once, on the first read or change, and holds them from the start: its
// disabled list embosses them then, and a change before the first read keeps them in front of the new one.
TEST(ImageLists, AListFilledLaterMakesItsPicturesOnceWhenFirstUsed) {
    int made = 0;
    TImageList source;
    TDisabledImageList disabled;
    source.fillLater([&] {
        ++made;
        return QVector<QImage>{glyph({8, 8}, {{2, 2}}), glyph({16, 16}, {{3, 3}})};
    });
    disabled.setSourceImages(&source);
    QSignalSpy changed(&source, &TImageList::changed);
    // Nothing is made until a count is asked for, which makes the pictures exactly once.
    EXPECT_EQ(made, 0);
    ASSERT_EQ(disabled.count(), 2);
    EXPECT_EQ(made, 1);
    // The 8×8 picture at index 0 is fitted to 16×16.
    EXPECT_EQ(source.image(0).size(), QSize(16, 16)) << "a later picture is fitted like an added one";
    EXPECT_EQ(disabled.image(1).pixelColor(3, 3), embossDisabled(source.image(1)).pixelColor(3, 3));
    // Filling a list on first use does not emit changed.
    EXPECT_EQ(changed.count(), 0);

    TImageList later;
    later.fillLater([&] {
        ++made;
        return QVector<QImage>{glyph({16, 16}, {{4, 4}})};
    });
    // add returns 1 because the later pictures fill index 0 first.
    EXPECT_EQ(later.add(glyph({16, 16}, {{5, 5}})), 1);
    EXPECT_EQ(later.image(0).pixelColor(4, 4), QColor(Qt::black));
    EXPECT_EQ(made, 2);
}

TEST(ImageLists, MaskedAddTurnsTheMaskColourTransparent) {
    TImageList list;
    QImage strip = glyph({16, 16}, {{0, 15}}, Qt::magenta);
    list.addMasked(strip, Qt::magenta);
    EXPECT_EQ(list.image(0).pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(list.image(0).pixelColor(0, 15), QColor(Qt::black));
}

TEST(DataModules, EveryGroupHasItsWiredListsAndChangesReachThem) {
    QObject owner;
    auto* modules = new TDataModules(&owner);
    // The global DataModules points to the instance while it exists and is null after it is
    // deleted.
    EXPECT_EQ(DataModules, modules);
    for (const QString& group : TDataModules::groups()) {
        SCOPED_TRACE(group.toStdString());
        TImageList* plain = owner.findChild<TImageList*>("ImageListD" + group);
        auto* dual = owner.findChild<TDualImageList*>("DualImageList" + group);
        auto* disabled = owner.findChild<TDisabledImageList*>("DisabledImageList" + group);
        ASSERT_TRUE(plain && dual && disabled);
        EXPECT_EQ(dual->disabledImages(), plain);
        EXPECT_EQ(disabled->sourceImages(), plain);
        EXPECT_EQ(disabled->count(), plain->count());
        EXPECT_EQ(dual->count(), plain->count());
        // FileList is the only group expected to start with an empty plain list.
        if (group == "FileList")
            EXPECT_EQ(plain->count(), 0);
        else
            EXPECT_GT(plain->count(), 0);
    }
    EXPECT_EQ(modules->dualList("Tools")->count(), 3);
    EXPECT_GT(modules->ImageListProjectImage->count(), 0);
    EXPECT_EQ(modules->ImageListEmpty->count(), 0);
    EXPECT_EQ(modules->ImageListMainMenu->count(), 0);

    // A glyph added to a group's plain list rebuilds its disabled list and signals its dual list.
    QSignalSpy dualChanged(modules->dualList("File"), &TImageList::changed);
    const int before = modules->disabledList("File")->count();
    modules->plainList("File")->add(glyph({16, 16}, {{8, 8}}));
    EXPECT_EQ(modules->disabledList("File")->count(), before + 1);
    EXPECT_EQ(dualChanged.count(), 1);

    delete modules;
    EXPECT_EQ(DataModules, nullptr);
}
