#pragma once
// A label that behaves like a link: the link colour under the mouse (or always, when not mouse-sensitive) and the
// followed colour once clicked. When Url is set, a click opens it, but only an http, https or mailto address.

#include <QColor>
#include <QLabel>

namespace velmor {

class THyperLink : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor FollowedColor READ followedColor WRITE setFollowedColor)
    Q_PROPERTY(bool IsClicked READ isClicked WRITE setIsClicked)
    Q_PROPERTY(QColor LinkColor READ linkColor WRITE setLinkColor)
    Q_PROPERTY(bool MouseSensitive READ mouseSensitive WRITE setMouseSensitive)
    Q_PROPERTY(QString Url READ url WRITE setUrl)
public:
    explicit THyperLink(QWidget* parent = nullptr);
    explicit THyperLink(const QString& text, QWidget* parent = nullptr);

    QColor followedColor() const { return followedColor_; }
    void setFollowedColor(const QColor& c) { followedColor_ = c; }
    bool isClicked() const { return isClicked_; }
    void setIsClicked(bool clicked);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& c) { linkColor_ = c; }
    bool mouseSensitive() const { return mouseSensitive_; }
    void setMouseSensitive(bool on) { mouseSensitive_ = on; }
    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }

    QColor fontColor() const;
    // Takes the colours in effect once the owner has set the properties; runs by itself before first showing.
    void loaded();
    // Opens address through the shell when it is an http, https or mailto link; false otherwise.
    static bool openLink(const QString& address);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setFontColor(const QColor& c);
    void click();

    QColor followedColor_ = Qt::red;
    bool isClicked_ = false;
    QColor linkColor_ = Qt::blue;
    bool mouseSensitive_ = true;
    QColor normalColor_;
    QString url_;
    bool loaded_ = false;
};

} // namespace velmor
