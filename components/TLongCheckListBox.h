#pragma once
// A check list box that shows the full text of an item too wide for it in a hint window laid over the item's text.

#include <QListWidget>

class QLabel;

namespace velmor {

class TLongCheckListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(bool OnlyWhenFocused READ onlyWhenFocused WRITE setOnlyWhenFocused)
    Q_PROPERTY(bool EnableHint READ enableHint WRITE setEnableHint)
public:
    explicit TLongCheckListBox(QWidget* parent = nullptr);

    bool onlyWhenFocused() const { return onlyWhenFocused_; }
    void setOnlyWhenFocused(bool on) { onlyWhenFocused_ = on; }
    bool enableHint() const { return enableHint_; }
    void setEnableHint(bool on) { enableHint_ = on; }

    // Adds a checkable, unchecked item.
    QListWidgetItem* addCheckItem(const QString& text, bool checked = false);

    // Size of one check box, shared by every list box.
    static int CheckWidth();
    static int CheckHeight();

    QLabel* hintWindow() const { return hint_; }
    int lastHintedIndex() const { return lastHinted_; }

    // The hint logic for a mouse position in viewport coordinates.
    void hintAt(const QPoint& pos);
    void hideHint();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool onlyWhenFocused_ = false;
    bool enableHint_ = false;
    int lastHinted_ = -1;
    QLabel* hint_;
};

} // namespace velmor
