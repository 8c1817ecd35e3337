#pragma once
// A list of equally sized images that tool bars and menus take their pictures from by index.

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QVector>

#include <functional>

class QPainter;

namespace velmor {

class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(QObject* owner = nullptr, QSize size = QSize(16, 16));

    QSize imageSize() const { return size_; }
    int count() const;
    QImage image(int index) const; // null when index is out of range

    // Each returns the new image's index. The image is scaled to the list's size when it differs.
    int add(const QImage& image);
    // The list's images, made when the list is first read or changed: most lists are never drawn in a run, and
    // making their pictures made a good part of the start. Counts as the list's contents from now on; no change is
    // signalled.
    void fillLater(std::function<QVector<QImage>()> source);
    // Pixels of maskColour become transparent.
    int addMasked(const QImage& image, const QColor& maskColour);
    void replace(int index, const QImage& image);
    void remove(int index);
    void clear();

    // The image as an icon; subclasses add the disabled look.
    virtual QIcon icon(int index) const;
    // Draws image index at (x, y), in the disabled look when enabled is false.
    virtual void draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

signals:
    void changed();

protected:
    // Replaces every image at once and signals one change.
    void setImages(QVector<QImage> images);

private:
    QImage fitted(const QImage& image) const;
    void settle() const;

    QSize size_;
    mutable QVector<QImage> images_;
    mutable std::function<QVector<QImage>()> pending_;
};

} // namespace velmor
