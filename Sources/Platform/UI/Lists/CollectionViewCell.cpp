/*
 * Keeps the content view filling the cell's bounds and funnels selection and highlight into one
 * hook, which runs after the new value is stored and only when it differs from the old one.
 */
#include "Platform/UI/Lists/CollectionViewCell.h"

namespace platform {

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>())
{
    addSubview(contentView_);
}

void CollectionViewCell::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    selectionStateDidChange();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    selectionStateDidChange();
}

void CollectionViewCell::layoutSubviews()
{
    contentView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

}  // namespace platform
