#include "Platform/UI/Lists/TableViewCell.h"

namespace platform {

TableViewCell::TableViewCell() : selectedBackgroundView_(std::make_shared<View>())
{
    selectedBackgroundView_->setBackgroundColor(kSelectedBackgroundColor);
    selectedBackgroundView_->setHidden(true);
    selectedBackgroundView_->setUserInteractionEnabled(false);
    insertSubview(selectedBackgroundView_, 0);
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    if (style == selectionStyle_) return;
    selectionStyle_ = style;
    showSelectionState();
}

void TableViewCell::showSelectionState()
{
    selectedBackgroundView_->setHidden(selectionStyle_ == TableViewCellSelectionStyle::None ||
                                       !(isSelected() || isHighlighted()));
}

void TableViewCell::fillBounds()
{
    ListCell::fillBounds();
    selectedBackgroundView_->setFrame({0, 0, bounds().width(), bounds().height()});
}

}  // namespace platform
