#pragma once
// A titled group of radio buttons with one chosen index, as the recording dialog's forms have them. The buttons are
// named after the group with their index appended ("RadioGroupChannel1"). setItemIndex does not fire the click
// handler; a click by the user (or QAbstractButton::click) does. An index outside the items chooses nothing (-1).

#include <QGroupBox>

#include <functional>

class QButtonGroup;
class QRadioButton;

namespace velmor {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& objectName, const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QRadioButton* button(int index) const;
    void setOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

private:
    QButtonGroup* group_;
    std::function<void()> onClick_;
};

} // namespace velmor
