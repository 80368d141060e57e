#include "Platform/UI/Lists/ReusableView.h"

namespace platform {

ListCell::ListCell() : contentView_(std::make_shared<View>())
{
    addSubview(contentView_);
}

void ListCell::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    showSelectionState();
    selectionStateDidChange();
}

void ListCell::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    showSelectionState();
    selectionStateDidChange();
}

void ListCell::layoutSubviews()
{
    fillBounds();
}

void ListCell::fillBounds()
{
    contentView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

}  // namespace platform
