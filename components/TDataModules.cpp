/*
 * Builds the image lists of the main window's command groups from the current style's standard
 * pictures plus one drawn record disc. Pictures are decoded once per style and picture, and go
 * into a list only when that list is first read. The constructor adds three lists per group, links
 * the dual and disabled lists to the plain one and publishes itself in the global DataModules
 * pointer. Lists are found again by object name among direct children.
 */
#include "TDataModules.h"

#include "TDisabledImageList.h"
#include "TDualImageList.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyle>

namespace velmor {

// Set at the end of construction and cleared by the destructor only while it still points at that
// instance.
TDataModules* DataModules = nullptr;

namespace {

const QSize kImageSize(16, 16);

// Several groups show the same picture; each is decoded once. The style's pixmap is the one small picture; its icon
// decodes every size it has, which made most of the start, so the icon is asked only where the pixmap is another size.
QImage standardImage(QStyle::StandardPixmap which) {
    // Keyed by style as well, so a change of application style decodes afresh instead of reusing
    // another style's picture.
    static QHash<QPair<const QStyle*, int>, QImage> decoded;
    QStyle* style = QApplication::style();
    const QPair<const QStyle*, int> key(style, which);
    if (const auto found = decoded.constFind(key); found != decoded.constEnd()) return *found;
    QImage image = style->standardPixmap(which).toImage();
    // A pixmap that is not 16x16 at ratio 1 is replaced by the style's icon rendered for 16x16.
    if (image.size() != kImageSize || image.devicePixelRatio() != 1.0)
        image = style->standardIcon(which).pixmap(kImageSize).toImage();
    return *decoded.insert(key, image);
}

// The record button has no standard icon: a red disc.
QImage recordImage() {
    QImage image(kImageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(220, 0, 0));
    // An 11-pixel circle from 2.5 to 13.5 leaves equal 2.5-pixel margins in the 16-pixel box.
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return image;
}

QVector<QImage> artwork(const QString& group) {
    using S = QStyle;
    // A picture's position in its list is its image index, which the Tools and Plugin notes below
    // rely on.
    static const QHash<QString, QList<S::StandardPixmap>> pictures = {
        {QStringLiteral("File"),
         {S::SP_FileIcon, S::SP_DialogOpenButton, S::SP_DialogSaveButton, S::SP_DialogCloseButton}},
        {QStringLiteral("Edit"), {S::SP_ArrowBack, S::SP_ArrowForward, S::SP_FileDialogContentsView, S::SP_TrashIcon}},
        {QStringLiteral("Media"),
         {S::SP_MediaPlay, S::SP_MediaPause, S::SP_MediaStop, S::SP_MediaSkipBackward, S::SP_MediaSkipForward,
          S::SP_MediaSeekBackward, S::SP_MediaSeekForward}},
        {QStringLiteral("View"),
         {S::SP_FileDialogDetailedView, S::SP_FileDialogListView, S::SP_ArrowUp, S::SP_ArrowDown, S::SP_BrowserReload}},
        {QStringLiteral("CueList"), {S::SP_FileDialogInfoView, S::SP_ArrowUp, S::SP_ArrowDown, S::SP_TrashIcon}},
        {QStringLiteral("FileList"), {}},
        {QStringLiteral("Project"), {S::SP_DirIcon, S::SP_DirOpenIcon, S::SP_FileIcon, S::SP_TrashIcon}},
        {QStringLiteral("Favorite"), {S::SP_DirLinkIcon, S::SP_FileLinkIcon, S::SP_TrashIcon}},
        // Three built-in images; the user's tool icons follow them, index 2 is the generic tool.
        {QStringLiteral("Tools"), {S::SP_MediaVolume, S::SP_FileDialogDetailedView, S::SP_ComputerIcon}},
        {QStringLiteral("Options"), {S::SP_ComputerIcon, S::SP_DriveHDIcon}},
        {QStringLiteral("Help"), {S::SP_DialogHelpButton, S::SP_MessageBoxInformation}},
        // Index 0 stands for a plug-in command without a glyph of its own.
        {QStringLiteral("Plugin"), {S::SP_FileDialogContentsView}},
    };
    QVector<QImage> images;
    // An unknown group and FileList both give an empty list; for Media the record disc follows the
    // seven standard pictures as index 7.
    for (S::StandardPixmap which : pictures.value(group)) images << standardImage(which);
    if (group == QLatin1String("Media")) images << recordImage();
    return images;
}

} // namespace

const QStringList& TDataModules::groups() {
    static const QStringList names = {QStringLiteral("File"),    QStringLiteral("Edit"),     QStringLiteral("Media"),
                                      QStringLiteral("View"),    QStringLiteral("CueList"),  QStringLiteral("FileList"),
                                      QStringLiteral("Project"), QStringLiteral("Favorite"), QStringLiteral("Tools"),
                                      QStringLiteral("Options"), QStringLiteral("Help"),     QStringLiteral("Plugin")};
    return names;
}

TDataModules::TDataModules(QObject* owner)
    : QObject(owner), ImageListProjectImage(new TImageList(this, kImageSize)),
      ImageListEmpty(new TImageList(this, kImageSize)), ImageListMainMenu(new TImageList(this, kImageSize)) {
    setObjectName(QStringLiteral("DataModules"));
    ImageListProjectImage->setObjectName(QStringLiteral("ImageListProjectImage"));
    ImageListEmpty->setObjectName(QStringLiteral("ImageListEmpty"));
    ImageListMainMenu->setObjectName(QStringLiteral("ImageListMainMenu"));
    // Closed folder, open folder and file, as indexes 0 to 2.
    ImageListProjectImage->fillLater([] {
        QVector<QImage> images;
        for (QStyle::StandardPixmap which : {QStyle::SP_DirClosedIcon, QStyle::SP_DirOpenIcon, QStyle::SP_FileIcon})
            images << standardImage(which);
        return images;
    });
    // ImageListEmpty and ImageListMainMenu are given no pictures here.
    for (const QString& group : groups()) addGroup(group);
    // Published only after every list exists, so a reader of the pointer finds all groups.
    DataModules = this;
}

TDataModules::~TDataModules() {
    // Checked so that destroying a second instance does not clear the pointer to the one still in
    // use.
    if (DataModules == this) DataModules = nullptr;
}

void TDataModules::addGroup(const QString& group) {
    auto* plain = new TImageList(this, kImageSize);
    plain->setObjectName(QStringLiteral("ImageListD") + group);
    auto* dual = new TDualImageList(this, kImageSize);
    dual->setObjectName(QStringLiteral("DualImageList") + group);
    auto* disabled = new TDisabledImageList(this, kImageSize);
    disabled->setObjectName(QStringLiteral("DisabledImageList") + group);
    // The pictures are decoded when a list is first read; most are never shown in a run.
    plain->fillLater([group] { return artwork(group); });
    // Plain and dual decode the same artwork separately; standardImage's cache makes the second
    // fill cheap.
    dual->fillLater([group] { return artwork(group); });
    // Both derived lists read the plain list, so its changes reach the dual list's disabled look
    // and rebuild the disabled list.
    dual->setDisabledImages(plain);
    disabled->setSourceImages(plain);
}

TImageList* TDataModules::plainList(const QString& group) const {
    return findChild<TImageList*>(QStringLiteral("ImageListD") + group, Qt::FindDirectChildrenOnly);
}

TDualImageList* TDataModules::dualList(const QString& group) const {
    return findChild<TDualImageList*>(QStringLiteral("DualImageList") + group, Qt::FindDirectChildrenOnly);
}

TDisabledImageList* TDataModules::disabledList(const QString& group) const {
    return findChild<TDisabledImageList*>(QStringLiteral("DisabledImageList") + group, Qt::FindDirectChildrenOnly);
}

} // namespace velmor
