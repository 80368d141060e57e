/*
 * Implements a button that keeps its look per state and pushes the values for the current state
 * into a label and an image view. Setters that change the look or the state store the value and go
 * through one refresh, which updates both subviews and asks for layout and drawing. Touches are
 * followed by the id of a single tracked touch, which drives the highlight and decides whether its
 * end counts as a tap. Finger taps and key taps notify in the same order: the handler first, then
 * the relay.
 */
#include "Platform/UI/Controls/Button.h"

#include <algorithm>

#include "Platform/UI/Controls/ImageView.h"

namespace platform {

namespace {
// The enum value is the index into the four-element `PerState` arrays, so a new state needs a
// larger array too.
std::size_t slot(ControlState state)
{
    return static_cast<std::size_t>(state);
}
}  // namespace

Button::Button() : titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>())
{
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(Color::white());
    // Both subviews start hidden because there is nothing to show yet; a hidden subview counts as
    // zero size in measuring and layout.
    titleLabel_->setHidden(true);
    imageView_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
}

Button::~Button() = default;

// Falls back to the normal value only when the state has none; the result is empty if neither is
// set. An empty string counts as a value: `setTitle("", ControlState::Highlighted)` blanks the
// title while pressed instead of showing the normal one.
template <typename T>
std::optional<T> Button::lookup(const PerState<T>& values, ControlState state)
{
    if (values[slot(state)]) return values[slot(state)];
    return values[slot(ControlState::Normal)];
}

// The order of the tests is the priority. A selected button that is pressed reports Highlighted,
// and without a highlighted value it shows the normal look, not the selected one.
ControlState Button::state() const
{
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

void Button::setTitle(std::string title, ControlState state)
{
    if (titles_[slot(state)] == title) return;
    titles_[slot(state)] = std::move(title);
    updateContent();
}

std::string Button::title(ControlState state) const
{
    // The styled lookup, fallback included, comes first, so a normal styled title wins over a
    // plain title set for the highlighted state. `updateContent` chooses in the same order.
    if (auto styled = lookup(styledTitles_, state)) return styled->text;
    return lookup(titles_, state).value_or("");
}

void Button::setTitleColor(const Color& color, ControlState state)
{
    if (titleColors_[slot(state)] == color) return;
    titleColors_[slot(state)] = color;
    updateContent();
}

Color Button::titleColor(ControlState state) const
{
    return lookup(titleColors_, state).value_or(Color::white());
}

void Button::setStyledTitle(std::optional<StyledText> styled, ControlState state)
{
    if (styledTitles_[slot(state)] == styled) return;
    styledTitles_[slot(state)] = std::move(styled);
    updateContent();
}

std::optional<StyledText> Button::styledTitle(ControlState state) const
{
    return lookup(styledTitles_, state);
}

void Button::setTitleFont(const Font& font)
{
    if (font == titleFont_) return;
    titleFont_ = font;
    updateContent();
}

void Button::setImage(Image image, ControlState state)
{
    if (images_[slot(state)] == image) return;
    images_[slot(state)] = std::move(image);
    updateContent();
}

Image Button::image(ControlState state) const
{
    return lookup(images_, state).value_or(Image());
}

void Button::setImageTintColor(std::optional<Color> color)
{
    imageView_->setTintColor(color);
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    if (insets == contentEdgeInsets_) return;
    contentEdgeInsets_ = insets;
    invalidateIntrinsicContentSize();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    if (insets == imageEdgeInsets_) return;
    imageEdgeInsets_ = insets;
    // These insets only move the image inside the button and do not enter `intrinsicContentSize`,
    // so a new layout is enough.
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    if (insets == titleEdgeInsets_) return;
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled_) {
        // Forgetting the touch means that its later end matches nothing and runs no tap, even if
        // the button is enabled again before the finger lifts.
        trackedTouch_.reset();
        highlighted_ = false;
    }
    updateContent();
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateContent();
}

void Button::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    updateContent();
}

void Button::updateContent()
{
    const ControlState current = state();
    // Measured before anything changes, for the comparison at the end.
    const Size oldTitle = titleLabel_->intrinsicContentSize();
    const Size oldImage = imageView_->intrinsicContentSize();

    // The button's own font, colour and no underline go in first: a styled title overrides font
    // and colour only where it gives them, and the style of the previous state must not linger.
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor(current));
    titleLabel_->setUnderlined(false);
    if (auto styled = lookup(styledTitles_, current)) {
        titleLabel_->setStyledText(*styled);
    } else {
        titleLabel_->setText(lookup(titles_, current).value_or(""));
    }
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setImage(image(current));
    imageView_->setHidden(imageView_->image().isEmpty());

    // A state change that alters only colours leaves both sizes equal and does not invalidate the
    // button's own size.
    if (titleLabel_->intrinsicContentSize() != oldTitle || imageView_->intrinsicContentSize() != oldImage) {
        invalidateIntrinsicContentSize();
    }
    setNeedsLayout();
    setNeedsDisplay();
}

// With a 20 × 20 image, a 50 × 18 title and content insets of 8 on each side, the result is 86 ×
// 36.
Size Button::intrinsicContentSize() const
{
    const Size title = titleLabel_->isHidden() ? Size{} : titleLabel_->intrinsicContentSize();
    const Size image = imageView_->isHidden() ? Size{} : imageView_->intrinsicContentSize();
    return {image.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            std::max(image.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

void Button::layoutSubviews()
{
    const Rect content{bounds().x() + contentEdgeInsets_.left, bounds().y() + contentEdgeInsets_.top,
                       bounds().width() - contentEdgeInsets_.left - contentEdgeInsets_.right,
                       bounds().height() - contentEdgeInsets_.top - contentEdgeInsets_.bottom};
    const Size image = imageView_->isHidden() ? Size{} : imageView_->intrinsicContentSize();
    Size title = titleLabel_->isHidden() ? Size{} : titleLabel_->intrinsicContentSize();
    // Only the title gives way when space is short: in a content width of 100 beside an image of
    // 20, a title of 120 is cut to 80. The inner maximum keeps the width from going negative when
    // the image alone is too wide.
    title.width = std::min(title.width, std::max(0.0, content.width() - image.width));

    // Centres the pair as one block: for a content width of 100 starting at 0, an image of 20 and
    // a title of 50, the image starts at 15 and the title at 35.
    const double left = content.midX() - (image.width + title.width) / 2;
    auto shifted = [](Rect rect, const EdgeInsets& insets) {
        // Insetting a rectangle moves its centre by half the difference of opposite insets, so
        // left 10 and right 0 shift it by 5; the size stays as it was.
        return rect.offsetBy((insets.left - insets.right) / 2, (insets.top - insets.bottom) / 2);
    };
    imageView_->setFrame(
        shifted({left, content.midY() - image.height / 2, image.width, image.height}, imageEdgeInsets_));
    titleLabel_->setFrame(
        shifted({left + image.width, content.midY() - title.height / 2, title.width, title.height}, titleEdgeInsets_));
}

bool Button::isWithinTouchSlop(const Touch& touch) const
{
    // A negative inset grows the rectangle: a 44 × 44 button at the origin of its bounds accepts
    // points from -70 to 114 on both axes.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(convertFromWindow(touch.locationInWindow));
}

void Button::touchesBegan(const Touch& touch)
{
    // One touch at a time: a second finger is ignored until the first ends or is cancelled.
    if (!enabled_ || trackedTouch_) return;
    trackedTouch_ = touch.id;
    setHighlighted(true);
}

void Button::touchesMoved(const Touch& touch)
{
    // An empty `trackedTouch_` differs from every id, so this also turns away touches when none is
    // tracked.
    if (trackedTouch_ != touch.id) return;
    setHighlighted(isWithinTouchSlop(touch));
}

void Button::touchesEnded(const Touch& touch)
{
    if (trackedTouch_ != touch.id) return;
    // Tracking and highlight are cleared before the handler runs, so it sees the button at rest
    // and may disable or change it.
    trackedTouch_.reset();
    const bool inside = isWithinTouchSlop(touch);
    setHighlighted(false);
    if (!inside || !enabled_) return;
    // The handler may release this button (a screen closing): keep it alive meanwhile.
    const auto keepAlive = weak_from_this().lock();
    // Calls a copy, so that the handler may replace or clear `onTouchUpInside` while it runs.
    if (const auto handler = onTouchUpInside) handler();
    taps_.accept(Unit{});
}

std::string Button::defaultAccessibilityLabel() const
{
    std::string shown = currentTitle();
    if (shown.empty()) {
        if (const auto styled = styledTitle(state())) shown = styled->text;
    }
    return shown;
}

bool Button::performTap()
{
    // Refusing while a finger is down keeps a key press from adding a tap in the middle of a
    // touch. The highlight is not changed here.
    if (!enabled_ || trackedTouch_ || !isReachableByTouch()) return false;
    const auto keepAlive = weak_from_this().lock();
    if (const auto handler = onTouchUpInside) handler();
    taps_.accept(Unit{});
    return true;
}

void Button::touchesCancelled(const Touch& touch)
{
    if (trackedTouch_ != touch.id) return;
    trackedTouch_.reset();
    setHighlighted(false);
}

}  // namespace platform
