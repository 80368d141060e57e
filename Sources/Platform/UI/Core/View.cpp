#include "Platform/UI/Core/View.h"

#include "Platform/UI/Core/Window.h"

#include <algorithm>

#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Core/GestureRecognizer.h"
#include "Platform/UI/Core/QtRasterizedLayer.h"
#include "Platform/UI/Core/ViewLayoutItem.h"
#include "Platform/UI/Core/ViewTreeHost.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
// Returns a reference to the slot, so that the getter and the setter below share one variable. It
// belongs to the process, not to a thread, and holds null until a recorder is set.
AnimationRecorder*& currentRecorder()
{
    static AnimationRecorder* recorder = nullptr;
    return recorder;
}
}  // namespace

AnimationRecorder* AnimationRecorder::current()
{
    return currentRecorder();
}
// The pointer is stored without ownership: the recorder must stay alive until another one or null
// is set here.
void AnimationRecorder::setCurrent(AnimationRecorder* recorder)
{
    currentRecorder() = recorder;
}

// Defined here, where RasterizedLayer is a complete type: the unique_ptr member needs that, and
// the header only declares the class.
View::View() = default;

View::~View()
{
    // Subviews and recognisers are shared and may outlive this view, so their raw back pointers
    // are cleared; otherwise they would climb into freed memory.
    for (const auto& child : subviews_) child->superview_ = nullptr;
    for (const auto& recognizer : gestureRecognizers_) recognizer->view_ = nullptr;
}

// --- Tree ---------------------------------------------------------------------------

void View::attach(std::shared_ptr<View> view, std::size_t index)
{
    if (!ZARVISH_EXPECTS(view, "a subview is a view, not null")) return;
    if (!ZARVISH_EXPECTS(view.get() != this && !isDescendant(*view),
                         "a view is not added to itself or to one of its own subviews")) {
        return;
    }
    // Keep the view alive while it moves from one superview to another.
    std::shared_ptr<View> keep = view;
    Window* oldWindow = view->window();
    if (view->superview_) {
        view->damageShownExtent();
        view->superview_->detachChild(*view);
        ViewLayoutItem::deactivateConstraintsLeavingSubtree(*view);
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (view->window() != oldWindow) view->notifyWindowChanged();
    view->setNeedsLayout();
    setNeedsLayout();
    view->markNeedsRepaint();
}

// Cuts the link in both directions and nothing else: damage, constraints, layout and notifications
// are left to the callers. The erase may drop the last reference, so callers hold one of their
// own.
void View::detachChild(const View& view)
{
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& child) { return child.get() == &view; });
    if (found == subviews_.end()) return;
    (*found)->superview_ = nullptr;
    subviews_.erase(found);
}

void View::addSubview(std::shared_ptr<View> view)
{
    attach(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    if (!ZARVISH_EXPECTS(index <= subviews_.size(), "the index is at most the number of subviews")) {
        index = subviews_.size();
    }
    attach(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling)
{
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& child) { return child.get() == &sibling; });
    (void)ZARVISH_EXPECTS(found != subviews_.end(), "the sibling is a subview of this view");
    attach(std::move(view), static_cast<std::size_t>(found - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling)
{
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& child) { return child.get() == &sibling; });
    if (!ZARVISH_EXPECTS(found != subviews_.end(), "the sibling is a subview of this view")) {
        attach(std::move(view), subviews_.size());
        return;
    }
    attach(std::move(view), static_cast<std::size_t>(found - subviews_.begin()) + 1);
}

void View::removeFromSuperview()
{
    if (!superview_) return;
    // The caller may hold the last reference only through the superview: keep this
    // view alive until the notifications below have run.
    std::shared_ptr<View> keep = shared_from_this();
    View* parent = superview_;
    // The host and the window are noted while the view is still linked; after detachChild both
    // lookups would climb from a view without a superview.
    ViewTreeHost* oldHost = treeHost();
    const bool wasInWindow = window() != nullptr;
    damageShownExtent();
    parent->detachChild(*this);
    ViewLayoutItem::deactivateConstraintsLeavingSubtree(*this);
    parent->setNeedsLayout();
    if (oldHost) oldHost->setNeedsLayoutPass();
    // Here the window callbacks run before didMoveToSuperview, the reverse of the order in attach.
    // A view that was in no window gets only the latter.
    if (wasInWindow) notifyWindowChanged();
    didMoveToSuperview();
}

void View::bringSubviewToFront(const View& view)
{
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& child) { return child.get() == &view; });
    if (!ZARVISH_EXPECTS(found != subviews_.end(), "the view brought to the front is a subview of this view")) return;
    if (found + 1 == subviews_.end()) return;
    auto child = *found;
    subviews_.erase(found);
    subviews_.push_back(child);
    // Only where the view overlaps its siblings does the order show.
    child->markNeedsRepaint();
}

void View::sendSubviewToBack(const View& view)
{
    const auto found =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& child) { return child.get() == &view; });
    if (!ZARVISH_EXPECTS(found != subviews_.end(), "the view sent to the back is a subview of this view")) return;
    if (found == subviews_.begin()) return;
    auto child = *found;
    subviews_.erase(found);
    subviews_.insert(subviews_.begin(), child);
    child->markNeedsRepaint();
}

// A view counts as its own descendant, which attach and isReachableByTouch both rely on.
bool View::isDescendant(const View& ancestor) const
{
    for (const View* view = this; view; view = view->superview_) {
        if (view == &ancestor) return true;
    }
    return false;
}

Window* View::window() const
{
    // A plain view only passes the question up. The answer comes from an override at the root; a
    // tree whose root has none gives null.
    return superview_ ? superview_->window() : nullptr;
}

ViewTreeHost* View::treeHost() const
{
    return superview_ ? superview_->treeHost() : nullptr;
}

void View::notifyWindowChanged()
{
    didMoveToWindow();
    // Goes from the top down over a copy of the list, so a callback may add or remove subviews
    // without invalidating the loop, and the copy keeps the children alive meanwhile.
    for (const auto& child : std::vector<std::shared_ptr<View>>(subviews_)) child->notifyWindowChanged();
}

// --- Geometry -----------------------------------------------------------------------

Rect View::frame() const
{
    // Without a transform the frame is just the bounds size placed around the centre: centre (50,
    // 40) and size 20 by 10 give (40, 35, 20, 10). With one, it is the box around the transformed
    // bounds.
    if (transform_.isIdentity()) {
        return {center_.x - bounds_.width() / 2, center_.y - bounds_.height() / 2, bounds_.width(), bounds_.height()};
    }
    return transformToSuperview().applyToBoundingBox(bounds_);
}

void View::setFrame(const Rect& frame)
{
    // The bounds origin is kept, so the view's own coordinate system does not shift. The transform
    // is not taken into account, so with one set, frame() can return something other than what was
    // given here.
    setBounds({bounds_.origin, frame.size});
    setCenter(frame.center());
}

void View::setBounds(const Rect& bounds)
{
    if (bounds == bounds_) return;
    const Rect old = bounds_;
    bounds_ = bounds;
    // The recorder is told after the new value is stored, so it can read the target from the view
    // and gets the start as an argument.
    if (auto* recorder = AnimationRecorder::current()) recorder->recordBounds(*this, old);
    // Only a new size can change how the subviews are laid out; a new origin merely shifts what is
    // drawn.
    if (old.size != bounds.size) setNeedsLayout();
    setNeedsDisplay();
}

void View::setCenter(Point center)
{
    // An unchanged value ends here, before the recorder, so no animation is recorded for it.
    if (center == center_) return;
    const Point old = center_;
    center_ = center;
    if (auto* recorder = AnimationRecorder::current()) recorder->recordCenter(*this, old);
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& transform)
{
    if (transform == transform_) return;
    const AffineTransform old = transform_;
    transform_ = transform;
    if (auto* recorder = AnimationRecorder::current()) recorder->recordTransform(*this, old);
    setNeedsDisplay();
}

namespace {
AffineTransform toSuperviewTransform(Point center, const Rect& bounds, const AffineTransform& transform)
{
    // The order matters: the centre of the bounds goes to the origin, the transform acts there,
    // and the result moves to the centre point. With bounds (0, 0, 20, 10), scale 2 and centre
    // (50, 40), the corner (0, 0) becomes (-10, -5), then (-20, -10), then (30, 30).
    return AffineTransform::translation(-bounds.x() - bounds.width() / 2, -bounds.y() - bounds.height() / 2)
        .concatenating(transform)
        .concatenating(AffineTransform::translation(center.x, center.y));
}
}  // namespace

AffineTransform View::transformToSuperview() const
{
    return toSuperviewTransform(center_, bounds_, transform_);
}

// Same mapping as above with the values now on screen; a property without a presented value falls
// back to the model.
AffineTransform View::presentedTransformToSuperview() const
{
    return toSuperviewTransform(presentedCenter(), presentedBounds(), presentedTransform());
}

Point View::convertToWindow(Point point) const
{
    // Stops at the root, whose own centre and transform are not applied: the result is in the
    // root's bounds coordinates. In a tree without a window it is relative to the topmost view.
    for (const View* view = this; view && view->superview_; view = view->superview_) {
        point = view->transformToSuperview().apply(point);
    }
    return point;
}

Point View::convertFromWindow(Point point) const
{
    std::vector<const View*> chain;
    for (const View* view = this; view && view->superview_; view = view->superview_) chain.push_back(view);
    // The chain was collected from this view upwards but has to be undone from the outermost view
    // inwards, hence the reverse walk.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->transformToSuperview().inverted().apply(point);
    return point;
}

Rect View::convertRectToWindow(const Rect& rect) const
{
    // All four corners are needed because a rotation can make any of them the outermost. A 20 by
    // 10 rectangle turned by 90 degrees gives a box 10 wide and 20 high.
    const Point a = convertToWindow({rect.minX(), rect.minY()});
    const Point b = convertToWindow({rect.maxX(), rect.minY()});
    const Point c = convertToWindow({rect.minX(), rect.maxY()});
    const Point d = convertToWindow({rect.maxX(), rect.maxY()});
    const double left = std::min({a.x, b.x, c.x, d.x}), right = std::max({a.x, b.x, c.x, d.x});
    const double top = std::min({a.y, b.y, c.y, d.y}), bottom = std::max({a.y, b.y, c.y, d.y});
    return {left, top, right - left, bottom - top};
}

Point View::convert(Point point, const View* to) const
{
    const Point inWindow = convertToWindow(point);
    // Null for the target means window coordinates. The detour through the root gives a meaningful
    // result only if both views have the same root.
    return to ? to->convertFromWindow(inWindow) : inWindow;
}

// --- Appearance ---------------------------------------------------------------------

void View::setAlpha(double alpha)
{
    // Clamped before the comparison, so setting 1.5 on an opaque view counts as no change.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    const double old = alpha_;
    alpha_ = alpha;
    if (auto* recorder = AnimationRecorder::current()) recorder->recordAlpha(*this, old);
    setNeedsDisplay();
}

// No recorder is told, so hiding takes effect at once even inside an animation block. The same
// goes for corner radius, border width, clipping, mask and z position.
void View::setHidden(bool hidden)
{
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == backgroundColor_) return;
    const Color old = backgroundColor_;
    backgroundColor_ = color;
    if (auto* recorder = AnimationRecorder::current()) recorder->recordBackgroundColor(*this, old);
    setNeedsDisplay();
}

void View::setCornerRadius(double radius)
{
    if (radius == cornerRadius_) return;
    cornerRadius_ = radius;
    setNeedsDisplay();
}

void View::setBorderWidth(double width)
{
    if (width == borderWidth_) return;
    borderWidth_ = width;
    setNeedsDisplay();
}

void View::setBorderColor(const Color& color)
{
    if (color == borderColor_) return;
    const Color old = borderColor_;
    borderColor_ = color;
    if (auto* recorder = AnimationRecorder::current()) recorder->recordBorderColor(*this, old);
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == clipsToBounds_) return;
    clipsToBounds_ = clips;
    setNeedsDisplay();
}

void View::setMaskPath(std::optional<BezierPath> path)
{
    // Paths are not compared, so unlike in most setters here each call counts as a change and
    // causes a redraw.
    maskPath_ = std::move(path);
    setNeedsDisplay();
}

void View::setZPosition(double z)
{
    if (z == zPosition_) return;
    zPosition_ = z;
    setNeedsDisplay();
}

void View::insertGradientLayer(GradientLayer layer, std::size_t index)
{
    // An index past the end puts the layer on top; 0 puts it beneath the existing ones.
    index = std::min(index, gradientLayers_.size());
    gradientLayers_.insert(gradientLayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
    setNeedsDisplay();
}

void View::removeAllGradientLayers()
{
    if (gradientLayers_.empty()) return;
    gradientLayers_.clear();
    setNeedsDisplay();
}

// --- Layout -------------------------------------------------------------------------

void View::setNeedsLayout()
{
    // The flag is kept even without a host. When the subtree is added to a tree later, attach
    // calls this again and the host hears of it then.
    needsLayout_ = true;
    if (ViewTreeHost* host = treeHost()) host->setNeedsLayoutPass();
}

void View::layoutIfNeeded()
{
    // Runs the pass of the whole tree, not just of this subtree; outside a tree nothing happens
    // and the flag stays set.
    if (ViewTreeHost* host = treeHost()) host->layoutIfNeeded();
}

void View::invalidateIntrinsicContentSize()
{
    // A view that never took part in constraint layout has no item, and then the layout flag alone
    // is enough.
    if (layoutItem_) layoutItem_->invalidateIntrinsicContentSize();
    setNeedsLayout();
}

Size View::intrinsicContentSizeForWidth(double) const
{
    return intrinsicContentSize();
}

// --- Constraint layout --------------------------------------------------------------

namespace {
std::weak_ptr<LayoutItem> itemOf(View& view)
{
    // ViewLayoutItem::of fills the view's slot if needed, so merely asking for an anchor gives the
    // view constraint state. The anchor holds it weakly and does not keep it alive.
    return ViewLayoutItem::of(view).weak_from_this();
}
}  // namespace

LayoutXAxisAnchor View::leadingAnchor()
{
    return {itemOf(*this), LayoutAttribute::Leading, LayoutGuideKind::Frame};
}
LayoutXAxisAnchor View::trailingAnchor()
{
    return {itemOf(*this), LayoutAttribute::Trailing, LayoutGuideKind::Frame};
}
LayoutXAxisAnchor View::leftAnchor()
{
    return {itemOf(*this), LayoutAttribute::Left, LayoutGuideKind::Frame};
}
LayoutXAxisAnchor View::rightAnchor()
{
    return {itemOf(*this), LayoutAttribute::Right, LayoutGuideKind::Frame};
}
LayoutXAxisAnchor View::centerXAnchor()
{
    return {itemOf(*this), LayoutAttribute::CenterX, LayoutGuideKind::Frame};
}
LayoutYAxisAnchor View::topAnchor()
{
    return {itemOf(*this), LayoutAttribute::Top, LayoutGuideKind::Frame};
}
LayoutYAxisAnchor View::bottomAnchor()
{
    return {itemOf(*this), LayoutAttribute::Bottom, LayoutGuideKind::Frame};
}
LayoutYAxisAnchor View::centerYAnchor()
{
    return {itemOf(*this), LayoutAttribute::CenterY, LayoutGuideKind::Frame};
}
LayoutDimension View::widthAnchor()
{
    return {itemOf(*this), LayoutAttribute::Width, LayoutGuideKind::Frame};
}
LayoutDimension View::heightAnchor()
{
    return {itemOf(*this), LayoutAttribute::Height, LayoutGuideKind::Frame};
}
LayoutGuide View::layoutMarginsGuide()
{
    return {itemOf(*this), LayoutGuideKind::LayoutMargins};
}
LayoutGuide View::safeAreaLayoutGuide()
{
    return {itemOf(*this), LayoutGuideKind::LayoutMargins};
}

std::vector<Constraint> View::constraints() const
{
    // Reading creates no layout item; a view without one has no constraints.
    return layoutItem_ ? layoutItem_->constraints() : std::vector<Constraint>{};
}

float View::contentHuggingPriority(LayoutAxis axis) const
{
    return layoutItem_ ? layoutItem_->huggingPriority(axis) : LayoutPriority::defaultLow;
}

void View::setContentHuggingPriority(LayoutAxis axis, float priority)
{
    // Compared through the getter, so setting the default on a view without a layout item returns
    // here and does not create one.
    if (contentHuggingPriority(axis) == priority) return;
    ViewLayoutItem::of(*this).setHuggingPriority(axis, priority);
    setNeedsLayout();
}

float View::contentCompressionResistancePriority(LayoutAxis axis) const
{
    return layoutItem_ ? layoutItem_->compressionResistancePriority(axis) : LayoutPriority::defaultHigh;
}

void View::setContentCompressionResistancePriority(LayoutAxis axis, float priority)
{
    // As with hugging, setting the default on a view without an item leaves it without one.
    if (contentCompressionResistancePriority(axis) == priority) return;
    ViewLayoutItem::of(*this).setCompressionResistancePriority(axis, priority);
    setNeedsLayout();
}

// --- Drawing ------------------------------------------------------------------------

void View::setNeedsDisplay()
{
    // Raised on each call, even if a repaint is already pending, because kept content is compared
    // by this number. Moving or reordering a view calls markNeedsRepaint alone, so its kept
    // content stays valid.
    ++displayGeneration_;
    markNeedsRepaint();
}

void View::markNeedsRepaint()
{
    needsRepaint_ = true;
    // The climb ends at the first marked ancestor, which relies on the path above a marked view
    // being marked too. After linking a view, attach calls this so that the new path is marked as
    // well.
    for (View* above = superview_; above && !above->descendantNeedsRepaint_; above = above->superview_) {
        above->descendantNeedsRepaint_ = true;
    }
    if (ViewTreeHost* host = treeHost()) host->requestDisplay();
}

void View::damageShownExtent() const
{
    // Uses the area from the last damage pass, which is where the pixels still are, not where the
    // current geometry would put them.
    if (Window* shown = window()) shown->addDamage(shownExtent_);
}

void View::drawContent(GraphicsContext&) const {}

void View::prepareContent(GraphicsContext& context) const
{
    drawContent(context);
}

void View::setShouldRasterize(bool rasterize)
{
    if (rasterize == shouldRasterize_) return;
    shouldRasterize_ = rasterize;
    if (rasterize && !rasterizedLayer_) rasterizedLayer_ = std::make_unique<QtRasterizedLayer>();
    if (!rasterize && !keepsRasterizedImageReady_) rasterizedLayer_.reset();
    // Drawn from the image at the device's scale, the pixels are those drawn directly, but
    // an image drawn resampled (the view scaled or rotated, or a high-resolution image on a
    // display of one pixel a point) differs by the filtering.
    markNeedsRepaint();
}

void View::setKeepsRasterizedImageReady(bool ready)
{
    if (ready == keepsRasterizedImageReady_) return;
    keepsRasterizedImageReady_ = ready;
    if (ready && !rasterizedLayer_) rasterizedLayer_ = std::make_unique<QtRasterizedLayer>();
    if (!ready && !shouldRasterize_) rasterizedLayer_.reset();
    // Drawn directly either way: nothing to repaint.
}

// --- Touches ------------------------------------------------------------------------

bool View::isReachableByTouch() const
{
    Window* shown = window();
    if (!shown || shown->isIgnoringInteraction()) return false;
    // Uses model geometry, so during an animation the test is made where the view will end up.
    const Point centre = convertToWindow(bounds().center());
    const View* hit = shown->hitTest(shown->convertFromWindow(centre));
    return hit && (hit == this || hit->isDescendant(*this));
}

AccessibilityRole View::accessibilityRole() const
{
    return accessibilityRole_.value_or(defaultAccessibilityRole());
}

std::string View::accessibilityLabel() const
{
    // A label that was set wins even if it is empty; only an unset one falls back to the default
    // of the kind.
    return accessibilityLabel_ ? *accessibilityLabel_ : defaultAccessibilityLabel();
}

AccessibilityTraits View::accessibilityTraits() const
{
    return accessibilityTraits_.value_or(defaultAccessibilityTraits());
}

bool View::pointInside(Point point) const
{
    // Both tests are in bounds coordinates. The corner radius plays no part, so a point in a
    // rounded-off corner is still inside.
    if (!bounds_.contains(point)) return false;
    return !maskPath_ || maskPath_->contains(point);
}

View* View::hitTest(Point point)
{
    // Any of these shuts out the whole subtree. The model alpha counts: a view fading out to 0
    // stops taking touches as soon as the animation is set up. An alpha of 0.01 still takes them,
    // 0.005 does not.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // Subviews that stick out of this view cannot be hit there, even when they are drawn because
    // clipping is off.
    if (!pointInside(point)) return nullptr;
    // A view on its way (an animation that does not allow interaction, a screen coming
    // in) takes no touches; what lies behind it does.
    if (Window::isHeldFromTouches(*this)) return nullptr;
    const auto ordered = subviewsInDrawingOrder(*this);
    // Backwards through the drawing order, so the subview painted last, which is the one in front,
    // is asked first.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        View* child = *it;
        const Point local = child->transformToSuperview().inverted().apply(point);
        if (View* hit = child->hitTest(local)) return hit;
    }
    // No subview took the point, so it belongs to this view, even if it draws nothing there.
    return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer) return;
    // A recogniser serves one view at a time. The old view clears view_ when it lets go, so the
    // new owner is set only afterwards; the shared pointer passed in keeps the recogniser alive in
    // between.
    if (recognizer->view_ && recognizer->view_ != this) recognizer->view_->removeGestureRecognizer(*recognizer);
    recognizer->view_ = this;
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer)
{
    const auto found = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                                    [&](const auto& candidate) { return candidate.get() == &recognizer; });
    if (found == gestureRecognizers_.end()) return;
    (*found)->view_ = nullptr;
    // Comes last, as it may destroy the recogniser whose back pointer was just cleared.
    gestureRecognizers_.erase(found);
}

std::vector<View*> subviewsInDrawingOrder(const View& view)
{
    std::vector<View*> ordered;
    ordered.reserve(view.subviews().size());
    for (const auto& child : view.subviews()) ordered.push_back(child.get());
    // Stability keeps list order among equal z positions: subviews with z 0, 1, 0 come out as
    // first, third, second. The raw pointers are valid only while the view keeps these subviews.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const View* a, const View* b) { return a->zPosition() < b->zPosition(); });
    return ordered;
}

}  // namespace platform
