/*
 * Builds a titled box of radio buttons stacked in a vertical layout, each registered in one
 * exclusive QButtonGroup with its position as id, so the group's checked id is the chosen index.
 * Clicks reach the optional handler through the group's idClicked signal.
 */
#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmor {

TRadioGroup::TRadioGroup(const QString& objectName, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName + QString::number(i));
        group_->addButton(b, i);
        layout->addWidget(b);
    }
    // idClicked fires only on clicks, never on setChecked, which is why setItemIndex stays silent.
    connect(group_, &QButtonGroup::idClicked, this, [this](int) {
        if (onClick_) onClick_();
    });
}

// QButtonGroup::checkedId gives -1 while no button is checked.
int TRadioGroup::itemIndex() const { return group_->checkedId(); }

void TRadioGroup::setItemIndex(int index) {
    // button() gives null for any index outside 0..count-1, so such an index falls through to
    // clearing every button.
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // Nothing chosen: the exclusive group would keep the old choice otherwise.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
}

int TRadioGroup::count() const { return int(group_->buttons().size()); }

QRadioButton* TRadioGroup::button(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

} // namespace velmor
