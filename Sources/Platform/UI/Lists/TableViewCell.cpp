/*
 * Builds a cell from two stacked views, a selection background and the content, and shows the
 * background while the cell is selected or highlighted. Each change of state or style recomputes
 * its visibility in one place, and both views are kept at the cell's full size.
 */
#include "Platform/UI/Lists/TableViewCell.h"

namespace platform {

TableViewCell::TableViewCell()
    : selectedBackgroundView_(std::make_shared<View>()), contentView_(std::make_shared<View>())
{
    selectedBackgroundView_->setBackgroundColor(kSelectedBackgroundColor);
    selectedBackgroundView_->setHidden(true);
    selectedBackgroundView_->setUserInteractionEnabled(false);
    // Added before contentView_ so that it lies behind the content.
    addSubview(selectedBackgroundView_);
    addSubview(contentView_);
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    if (style == selectionStyle_) return;
    selectionStyle_ = style;
    updateSelectedBackground();
}

void TableViewCell::setSelected(bool selected)
{
    // An unchanged value returns early, so selectionStateDidChange runs only on real changes,
    // after the background is updated.
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectedBackground();
    selectionStateDidChange();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectedBackground();
    selectionStateDidChange();
}

void TableViewCell::updateSelectedBackground()
{
    // Either state is enough to show it; style None hides it in both.
    selectedBackgroundView_->setHidden(selectionStyle_ == TableViewCellSelectionStyle::None ||
                                       !(selected_ || highlighted_));
}

void TableViewCell::layoutSubviews()
{
    fillWithContent();
}

// TableView also calls this right after setting a cell's frame, so it must work outside a layout
// pass.
void TableViewCell::fillWithContent()
{
    const Rect filled{0, 0, bounds().width(), bounds().height()};
    selectedBackgroundView_->setFrame(filled);
    contentView_->setFrame(filled);
}

}  // namespace platform
