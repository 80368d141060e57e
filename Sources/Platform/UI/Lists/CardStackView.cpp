#include "Platform/UI/Lists/CardStackView.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Gestures/PanGestureRecognizer.h"

namespace platform {

namespace {
// How much a leaving card shrinks while it fades out after deleteCards.
constexpr double kDeletedScale = 0.8;

// The tilt grows with the horizontal offset up to one card width: on a card 300 wide, 150 to the
// right gives a ratio of 0.5 and 0.1309 radians, and 600 is clamped to 1. A width of 0 gives no
// tilt instead of a division by zero.
AffineTransform dragTransform(Point translation, double cardWidth)
{
    const double ratio = cardWidth > 0 ? std::clamp(translation.x / cardWidth, -1.0, 1.0) : 0.0;
    return AffineTransform::rotation(CardStackView::kMaximumTilt * ratio)
        .concatenating(AffineTransform::translation(translation.x, translation.y));
}

// Needs `sorted` in ascending order: for {1, 3, 5} and the value 3 the answer is 2.
int countAtMost(const std::vector<int>& sorted, int value)
{
    return static_cast<int>(std::upper_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
}

// The cast is unchecked, so pass only a weak pointer taken from a CardStackView. The result is
// null once the stack is gone.
std::shared_ptr<CardStackView> locked(const std::weak_ptr<View>& weak)
{
    return std::static_pointer_cast<CardStackView>(weak.lock());
}
}  // namespace

CardStackView::CardStackView() = default;

CardStackView::~CardStackView() = default;

// --- Cells ------------------------------------------------------------------------------

void CardStackView::registerCell(const std::string& identifier, CellFactory factory)
{
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<CardStackCell> CardStackView::dequeueReusableCell(const std::string& identifier, int index)
{
    std::shared_ptr<CardStackCell> cell = pool_.dequeue(identifier);
    if (cell) {
        // `recycle` cleared the index, so `index()` is still empty while the cell prepares itself.
        cell->prepareForReuse();
    } else if (const auto factory = factories_.find(identifier); factory != factories_.end() && factory->second) {
        cell = factory->second();
    }
    // Also reached when a registered factory returns null, so the caller gets a cell in every
    // case.
    if (!cell) {
        Console::print("CardStackView: no cell registered as \"" + identifier + "\"");
        cell = std::make_shared<CardStackCell>();
    }
    cell->reuseIdentifier_ = identifier;
    cell->index_ = index;
    return cell;
}

CardStackCell* CardStackView::cellForCard(int index) const
{
    const auto found =
        std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.index == index; });
    return found == slots_.end() ? nullptr : found->cell.get();
}

CardStackCell* CardStackView::topCardView() const
{
    return slots_.empty() ? nullptr : slots_.front().cell.get();
}

std::optional<int> CardStackView::topCardIndex() const
{
    if (slots_.empty()) return std::nullopt;
    return slots_.front().index;
}

std::vector<CardStackCell*> CardStackView::visibleCells() const
{
    std::vector<CardStackCell*> cells;
    for (const Slot& slot : slots_) cells.push_back(slot.cell.get());
    return cells;
}

void CardStackView::recycle(const std::shared_ptr<CardStackCell>& cell)
{
    Animation::removeAll(*cell);
    cell->removeFromSuperview();
    cell->setTransform(AffineTransform::identity());
    cell->setAlpha(1);
    cell->setHidden(false);
    cell->setUserInteractionEnabled(true);
    cell->setShouldRasterize(false);
    cell->setKeepsRasterizedImageReady(false);
    cell->index_.reset();
    cell->isTopCard_ = false;
    cell->pan_->setEnabled(false);
    pool_.enqueue(cell->reuseIdentifier_, cell);
}

// --- Changes ----------------------------------------------------------------------------

void CardStackView::queryCount()
{
    const auto source = dataSource_.lock();
    // A negative answer counts as 0.
    count_ = source ? std::max(0, source->numberOfCards(*this)) : 0;
}

Size CardStackView::cardSize()
{
    const auto source = dataSource_.lock();
    const Size size = source ? source->sizeForCard(*this) : Size{};
    // A missing source, or a size without area, makes the card as large as the stack.
    if (size.width <= 0 || size.height <= 0) return bounds().size;
    return size;
}

// Cells in `flying_` are left alone and finish their flight. With `topIndex_` empty,
// `rebuildCells` starts from the last card.
void CardStackView::reloadData()
{
    dragging_ = false;
    for (const Slot& slot : slots_) recycle(slot.cell);
    slots_.clear();
    topIndex_.reset();
    queryCount();
    rebuildCells(Animated::No);
}

void CardStackView::scrollToCard(int index, Animated animated)
{
    // Checked against the count kept from the last query, without asking the source again.
    if (index < 0 || index >= count_) return;
    if (topCardIndex() == index) return;
    topIndex_ = index;
    rebuildCells(animated);
}

void CardStackView::rebuildCells(Animated animated)
{
    if (count_ <= 0) {
        for (const Slot& slot : slots_) recycle(slot.cell);
        slots_.clear();
        topIndex_.reset();
        return;
    }
    const int top = topIndex_ && *topIndex_ >= 0 && *topIndex_ < count_ ? *topIndex_ : count_ - 1;
    topIndex_ = top;

    std::vector<Slot> old = std::move(slots_);
    slots_.clear();
    std::vector<CardStackCell*> added;
    const auto source = dataSource_.lock();
    for (int index = top; index >= 0 && index >= top - visibleCardCount_; --index) {
        const auto kept = std::find_if(old.begin(), old.end(), [&](const Slot& slot) { return slot.index == index; });
        if (kept != old.end()) {
            slots_.push_back(std::move(*kept));
            old.erase(kept);
            continue;
        }
        std::shared_ptr<CardStackCell> cell = source ? source->cellForCardAt(*this, index) : nullptr;
        if (!cell) {
            Console::print("CardStackView: no cell for card " + std::to_string(index));
            cell = std::make_shared<CardStackCell>();
        }
        cell->index_ = index;
        added.push_back(cell.get());
        slots_.push_back({index, std::move(cell)});
    }
    for (const Slot& slot : old) recycle(slot.cell);

    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) {
        if (slot->cell->superview() == this) {
            bringSubviewToFront(*slot->cell);
        } else {
            addSubview(slot->cell);
        }
    }
    // Cards still flying stay above the stack, the last thrown in front.
    for (const auto& cell : flying_) {
        if (cell->superview() == this) bringSubviewToFront(*cell);
    }
    for (std::size_t depth = 0; depth < slots_.size(); ++depth) {
        CardStackCell& cell = *slots_[depth].cell;
        cell.isTopCard_ = depth == 0;
        cell.setUserInteractionEnabled(depth == 0);
        cell.pan_->setEnabled(depth == 0);
    }

    const Size size = cardSize();
    const bool animate = isAnimated(animated) && window();
    for (std::size_t depth = 0; depth < slots_.size(); ++depth) {
        if (std::find(added.begin(), added.end(), slots_[depth].cell.get()) == added.end()) continue;
        applyCellLayout(slots_[depth], static_cast<int>(depth), size);
        if (animate) slots_[depth].cell->setAlpha(0);
    }
    if (!animate) {
        layoutCells(size);
        keepCardsReady();
        return;
    }
    AnimationOptions options;
    options.duration = kRestackDuration;
    options.curve = AnimationCurve::EaseOut;
    // The card coming on top can be taken on its way there.
    options.allowUserInteraction = true;
    ++restacks_;
    Animation::animate(
        options,
        [&] {
            layoutCells(size);
            for (CardStackCell* cell : added) cell->setAlpha(1);
        },
        [weak = weak_from_this()](bool) {
            const auto stack = locked(weak);
            if (!stack) return;
            --stack->restacks_;
            stack->keepCardsReady();
        });
}

void CardStackView::removeIndices(const std::vector<int>& sorted)
{
    // A shown card drops by the number of removed cards below it: removing {3, 8} turns 9 into 7
    // and 7 into 6. The cells of removed cards must have left `slots_` before this.
    for (Slot& slot : slots_) {
        slot.index -= countAtMost(sorted, slot.index - 1);
        slot.cell->index_ = slot.index;
    }
    if (topIndex_) {
        // Counts the top index itself as well, so removing the top card passes the place to the
        // next one down: top 9 with {9} gives 8, and with {3, 9} gives 7. If nothing is left
        // below, the index becomes empty and `rebuildCells` chooses.
        const int top = *topIndex_ - countAtMost(sorted, *topIndex_);
        topIndex_ = top >= 0 ? std::optional<int>(top) : std::nullopt;
    }
}

void CardStackView::deleteCards(const std::vector<int>& indices)
{
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // A duplicate would be counted twice in `removeIndices` and shift the cards too far.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::vector<std::shared_ptr<CardStackCell>> leaving;
    std::erase_if(slots_, [&](const Slot& slot) {
        if (!std::binary_search(sorted.begin(), sorted.end(), slot.index)) return false;
        leaving.push_back(slot.cell);
        return true;
    });
    // The remaining cards get their new numbers at once; `count_` follows in `finishDelete`.
    removeIndices(sorted);
    for (const auto& cell : leaving) {
        cell->isTopCard_ = false;
        cell->setUserInteractionEnabled(false);
        cell->pan_->setEnabled(false);
        cell->index_.reset();
    }
    // Removing only cards that are not shown still changes the count, so the finishing step runs
    // here too.
    if (leaving.empty() || !window()) {
        finishDelete(std::move(leaving));
        return;
    }
    Animation::animate(
        kDeleteDuration,
        [&] {
            for (const auto& cell : leaving) {
                cell->setAlpha(0);
                // Shrinks from the card's present scale: a waiting card at 0.95 ends at 0.76.
                cell->setTransform(
                    cell->transform().concatenating(AffineTransform::scale(kDeletedScale, kDeletedScale)));
            }
        },
        [weak = weak_from_this(), leaving](bool) {
            if (const auto stack = locked(weak)) stack->finishDelete(leaving);
        });
}

void CardStackView::finishDelete(std::vector<std::shared_ptr<CardStackCell>> cells)
{
    for (const auto& cell : cells) {
        // A cell that has left this stack in the meantime is not put in the pool.
        if (cell->superview() == this) recycle(cell);
    }
    queryCount();
    rebuildCells(Animated::Yes);
}

// --- Swiping ----------------------------------------------------------------------------

bool CardStackView::shouldBeginDrag(Point moved) const
{
    // An offset of (3, 10) is a downward drag and depends on `scrollEnabled_`, (3, -10) is
    // refused, and (10, 3) counts as sideways. Equal amounts, such as (8, 8), count as sideways
    // too.
    if (std::abs(moved.y) > std::abs(moved.x)) return moved.y > 0 && scrollEnabled_;
    return sideSwipingEnabled_;
}

void CardStackView::handleDrag(CardStackCell& cell, PanGestureRecognizer& pan)
{
    if (!cell.isTopCard_) return;
    const double width = cell.bounds().width();
    const Point translation = pan.translationInView(this);
    switch (pan.state()) {
        case GestureState::Began:
            // While this is set, `applyCellLayout` leaves the top card's transform to the finger.
            dragging_ = true;
            Animation::removeAll(cell);
            // The card moves and tilts under the finger with its content unchanged: drawn
            // from one image of it until it is back in place or gone.
            cell.setShouldRasterize(true);
            cell.setTransform(dragTransform(translation, width));
            break;
        case GestureState::Changed:
            cell.setTransform(dragTransform(translation, width));
            break;
        case GestureState::Ended: {
            dragging_ = false;
            const Point velocity = pan.velocityInView(this);
            // On a card 300 wide, 105 points are far enough at any speed. A flick must reach
            // `kThrowSpeed` and be more sideways than vertical. One against the offset, such as
            // -900 with the card 150 to the right, springs it back even from beyond that distance.
            const bool fast = std::abs(velocity.x) >= kThrowSpeed && std::abs(velocity.x) > std::abs(velocity.y);
            const bool flickedBack = fast && translation.x != 0 && (velocity.x > 0) != (translation.x > 0);
            const bool far = std::abs(translation.x) >= kThrowDistanceRatio * width;
            if (sideSwipingEnabled_ && (far || fast) && !flickedBack) {
                // After a fast release the velocity names the side, which also covers a card whose
                // horizontal offset is 0.
                const double heading = fast ? velocity.x : translation.x;
                throwTopCard(heading > 0 ? SwipeSide::Right : SwipeSide::Left);
            } else {
                springBack(cell);
            }
            break;
        }
        case GestureState::Cancelled:
            dragging_ = false;
            springBack(cell);
            break;
        default:
            break;
    }
}

void CardStackView::springBack(CardStackCell& cell)
{
    AnimationOptions options;
    options.duration = kSpringBackDuration;
    options.spring = SpringParameters{0.6, 0};
    // The finger may take the card again on its way back.
    options.allowUserInteraction = true;
    // Both are held weakly, so the animation keeps neither the stack nor the card alive.
    Animation::animate(
        options, [&] { cell.setTransform(AffineTransform::identity()); },
        [weak = weak_from_this(), weakCell = std::weak_ptr<View>(cell.shared_from_this())](bool) {
            const auto stack = locked(weak);
            const auto back = std::static_pointer_cast<CardStackCell>(weakCell.lock());
            if (stack && back) stack->settle(*back);
        });
}

void CardStackView::settle(CardStackCell& cell)
{
    // Taken again by the finger on its way back, or thrown, it stays an image.
    if (cell.isTopCard_ && dragging_) return;
    if (std::find_if(flying_.begin(), flying_.end(), [&](const auto& flown) { return flown.get() == &cell; }) !=
        flying_.end()) {
        return;
    }
    cell.setShouldRasterize(false);
}

void CardStackView::keepCardsReady()
{
    // An image made while cards move would be made in the middle of the motion.
    if (restacks_ > 0 || !flying_.empty()) return;
    for (std::size_t depth = 0; depth < slots_.size(); ++depth) {
        CardStackCell& cell = *slots_[depth].cell;
        // Kept first, so that the image the card moved as stays.
        cell.setKeepsRasterizedImageReady(depth < 2);
        if (depth > 0 || !dragging_) cell.setShouldRasterize(false);
    }
}

void CardStackView::swipeTopCard(SwipeSide side)
{
    throwTopCard(side);
}

void CardStackView::throwTopCard(SwipeSide side)
{
    if (side == SwipeSide::None || slots_.empty()) return;
    const std::shared_ptr<CardStackCell> cell = slots_.front().cell;
    const int index = slots_.front().index;
    dragging_ = false;
    Animation::removeAll(*cell);
    if (const auto delegate = delegate_.lock()) delegate->willSwipeCardAway(*this, index, side);
    if (slots_.empty() || slots_.front().cell != cell || !window()) {
        finishThrow(cell, index);
        return;
    }

    // The card leaves the stack now: the one behind it comes on top at once. The count
    // is asked when the flight ends, as before a throw could overlap another.
    slots_.erase(slots_.begin());
    removeIndices({index});
    count_ = std::max(0, count_ - 1);
    cell->isTopCard_ = false;
    cell->setUserInteractionEnabled(false);
    cell->pan_->setEnabled(false);
    // It flies off with its content unchanged: drawn from one image of it until it is gone.
    cell->setShouldRasterize(true);
    flying_.push_back(cell);
    // The card coming on top moves there as the image kept ready for it.
    if (!slots_.empty()) slots_.front().cell->setShouldRasterize(true);
    rebuildCells(Animated::Yes);

    const double direction = side == SwipeSide::Right ? 1 : -1;
    const Size size = cell->bounds().size;
    // Far enough that the card, tilted, is clear of the stack.
    const double distance = bounds().width() / 2 + std::hypot(size.width, size.height);
    const AffineTransform target =
        AffineTransform::rotation(direction * kMaximumTilt)
            .concatenating(AffineTransform::translation(direction * distance, cell->transform().ty));
    AnimationOptions options;
    options.duration = kThrowDuration;
    options.curve = AnimationCurve::EaseIn;
    Animation::animate(
        options, [&] { cell->setTransform(target); },
        [weak = weak_from_this(), cell, index](bool) {
            if (const auto stack = locked(weak)) stack->finishThrow(cell, index);
        });
}

void CardStackView::finishThrow(const std::shared_ptr<CardStackCell>& cell, int index)
{
    if (const auto flown = std::find(flying_.begin(), flying_.end(), cell); flown != flying_.end()) {
        flying_.erase(flown);
        if (cell->superview() == this) recycle(cell);
        const int expected = count_;
        queryCount();
        if (count_ != expected) rebuildCells(Animated::Yes);
    } else {
        // Thrown without a flight (off screen, or the delegate changed the stack).
        const auto found =
            std::find_if(slots_.begin(), slots_.end(), [&](const Slot& slot) { return slot.cell == cell; });
        if (found != slots_.end()) {
            const int removed = found->index;
            slots_.erase(found);
            recycle(cell);
            removeIndices({removed});
        }
        queryCount();
        rebuildCells(Animated::Yes);
    }
    keepCardsReady();
    if (const auto delegate = delegate_.lock()) delegate->didSwipeCardAway(*this, index);
}

// --- Layout -----------------------------------------------------------------------------

void CardStackView::layoutSubviews()
{
    layoutCells(cardSize());
}

void CardStackView::layoutCells(Size size)
{
    for (std::size_t depth = 0; depth < slots_.size(); ++depth)
        applyCellLayout(slots_[depth], static_cast<int>(depth), size);
}

void CardStackView::applyCellLayout(const Slot& slot, int depth, Size size)
{
    CardStackCell& cell = *slot.cell;
    // Assistive tools read the card on top; the waiting ones show only their edges.
    cell.setAccessibilityElementsHidden(depth > 0);
    const Rect area = bounds();
    const double side = stackingBelow_ ? 1 : -1;
    const double scale = std::max(0.0, 1 - scaleStep_ * depth);
    // The top card sits so that it and the waiting cards' edges together are centred. A
    // card taller than that keeps its top edge (and the waiting cards above it) inside the
    // stack and runs over the stack's bottom instead, so its beginning stays readable.
    const double centred = area.midY() - side * stackOffset_ / 2;
    const double topAligned = area.minY() + (stackingBelow_ ? 0 : stackOffset_) + size.height / 2;
    const Point topCenter{area.midX(), keepsCardsAtTop_ ? topAligned : std::max(centred, topAligned)};
    const double shift = stackOffset_ * depth / std::max(1, visibleCardCount_) + size.height * (1 - scale) / 2;
    cell.setBounds({cell.bounds().origin, size});
    cell.setCenter({topCenter.x, topCenter.y + side * shift});
    if (depth > 0) {
        cell.setTransform(AffineTransform::scale(scale, scale));
    } else if (!dragging_) {
        cell.setTransform(AffineTransform::identity());
    }
}

bool CardStackView::pointInside(Point point) const
{
    if (View::pointInside(point)) return true;
    // The card on top may be larger than the stack; it still takes the touches on it.
    const CardStackCell* top = topCardView();
    return top && !top->isHidden() && top->frame().contains(point);
}

void CardStackView::setVisibleCardCount(int count)
{
    count = std::max(0, count);
    if (count == visibleCardCount_) return;
    visibleCardCount_ = count;
    // Cells have to be added or recycled here, while the stacking setters below only need a new
    // layout of the same cells.
    rebuildCells(Animated::No);
}

void CardStackView::setSideSwipingEnabled(bool enabled)
{
    // `handleDrag` reads this again on release, so a drag under way when it is turned off springs
    // back.
    sideSwipingEnabled_ = enabled;
}

void CardStackView::setStackingBelow(bool below)
{
    if (below == stackingBelow_) return;
    stackingBelow_ = below;
    setNeedsLayout();
}

void CardStackView::setStackOffset(double offset)
{
    if (offset == stackOffset_) return;
    stackOffset_ = offset;
    setNeedsLayout();
}

void CardStackView::setKeepsCardsAtTop(bool atTop)
{
    if (atTop == keepsCardsAtTop_) return;
    keepsCardsAtTop_ = atTop;
    setNeedsLayout();
}

void CardStackView::setScaleStep(double step)
{
    if (step == scaleStep_) return;
    scaleStep_ = step;
    setNeedsLayout();
}

}  // namespace platform
