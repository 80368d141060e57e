/*
 * Translates an item's anchor attributes into linear expressions over its rectangle and margin
 * variables, keeps the list of constraints relating it, and caches its measured content sizes.
 * Margin variables and measurements are both produced on first request. Measurements stay cached
 * until invalidated, so a content change must be followed by invalidateIntrinsicContentSize.
 */
#include "Platform/UI/Layout/LayoutItem.h"

#include <algorithm>

namespace platform {

const LayoutItem::MarginVariables& LayoutItem::marginVariables()
{
    // Never reset afterwards, so the returned reference stays valid for the item's lifetime.
    if (!margins_) margins_ = std::make_unique<MarginVariables>();
    return *margins_;
}

LayoutExpression LayoutItem::expression(LayoutAttribute attribute, LayoutGuideKind guide)
{
    if (guide == LayoutGuideKind::Frame) {
        switch (attribute) {
            case LayoutAttribute::Leading:
            case LayoutAttribute::Left:
                return left_;
            case LayoutAttribute::Trailing:
            case LayoutAttribute::Right:
                return left_ + width_;
            case LayoutAttribute::CenterX:
                return left_ + 0.5 * LayoutExpression(width_);
            case LayoutAttribute::Top:
                return top_;
            case LayoutAttribute::Bottom:
                return top_ + height_;
            case LayoutAttribute::CenterY:
                return top_ + 0.5 * LayoutExpression(height_);
            case LayoutAttribute::Width:
                return width_;
            case LayoutAttribute::Height:
                return height_;
        }
    }
    // Reached only for the margin guide, so frame anchors never create margin variables or change
    // usesMargins.
    const MarginVariables& m = marginVariables();
    switch (attribute) {
        case LayoutAttribute::Leading:
        case LayoutAttribute::Left:
            return left_ + m.left;
        case LayoutAttribute::Trailing:
        case LayoutAttribute::Right:
            return left_ + width_ - m.right;
        case LayoutAttribute::CenterX:
            // Simplified from left + m.left + half the inset width. With left 0, width 100 and
            // margins 20 and 10 it gives 55, midway between 20 and 90.
            return left_ + 0.5 * (width_ + m.left - m.right);
        case LayoutAttribute::Top:
            return top_ + m.top;
        case LayoutAttribute::Bottom:
            return top_ + height_ - m.bottom;
        case LayoutAttribute::CenterY:
            return top_ + 0.5 * (height_ + m.top - m.bottom);
        case LayoutAttribute::Width:
            return width_ - m.left - m.right;
        case LayoutAttribute::Height:
            return height_ - m.top - m.bottom;
    }
    return {};
}

void LayoutItem::addConstraint(const Constraint& constraint)
{
    // A constraint already listed keeps its place, so adding it twice has no effect and one
    // removal is enough.
    if (std::find(constraints_.begin(), constraints_.end(), constraint) == constraints_.end()) {
        constraints_.push_back(constraint);
    }
}

void LayoutItem::removeConstraint(const Constraint& constraint)
{
    std::erase(constraints_, constraint);
}

Size LayoutItem::intrinsicContentSize()
{
    if (!intrinsicSize_) intrinsicSize_ = measureIntrinsicContentSize();
    return *intrinsicSize_;
}

double LayoutItem::intrinsicHeightForWidth(double width)
{
    // Only the latest width is remembered: asking for 100, 200, then 100 again measures three
    // times. The initial NaN compares unequal to every width.
    if (!heightForWidth_ || heightForWidthWidth_ != width) {
        heightForWidthWidth_ = width;
        heightForWidth_ = measureIntrinsicContentSizeForWidth(width).height;
    }
    return *heightForWidth_;
}

std::optional<double> LayoutItem::lastIntrinsicHeightForWidth() const
{
    return heightForWidth_;
}

void LayoutItem::invalidateIntrinsicContentSize()
{
    // The remembered width can stay, because an empty height alone forces a new measurement.
    intrinsicSize_.reset();
    heightForWidth_.reset();
}

}  // namespace platform
