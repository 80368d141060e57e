#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Platform/UI/Core/AccessibilityRole.h"
#include "Platform/UI/Core/ContextMenuAction.h"
#include "Platform/UI/Core/Touch.h"
#include "Platform/UI/Graphics/BezierPath.h"
#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Graphics/GradientLayer.h"
#include "Platform/UI/Layout/LayoutAnchor.h"

namespace platform {

class GestureRecognizer;
class GraphicsContext;
class QtRasterizedLayer;
class ViewLayoutItem;
class ViewTreeHost;
class Window;
class View;

// The properties an animation block can animate (see Animation.h).
enum class AnimatableProperty { Center, Bounds, Transform, Alpha, BackgroundColor, BorderColor };

// While an animation block runs, the view setters report each change of an animatable
// property to the current recorder instead of only storing the new value.
class AnimationRecorder {
public:
    virtual ~AnimationRecorder() = default;
    // Called after the model value changed from `from`; the recorder decides how the
    // presented value moves to the new model value.
    virtual void recordCenter(View& view, Point from) = 0;
    virtual void recordBounds(View& view, Rect from) = 0;
    virtual void recordTransform(View& view, AffineTransform from) = 0;
    virtual void recordAlpha(View& view, double from) = 0;
    virtual void recordBackgroundColor(View& view, Color from) = 0;
    virtual void recordBorderColor(View& view, Color from) = 0;

    [[nodiscard]] static AnimationRecorder* current();
    static void setCurrent(AnimationRecorder* recorder);
};

// What is on screen while an animation runs: values that differ from the model.
struct PresentationState {
    std::optional<Point> center;
    std::optional<Rect> bounds;
    std::optional<AffineTransform> transform;
    std::optional<double> alpha;
    std::optional<Color> backgroundColor;
    std::optional<Color> borderColor;
};

// A rectangle on screen in a retained tree. A view owns its subviews (shared pointers
// down the tree); its superview is observed, never owned. Geometry follows the usual
// model: `center` in the superview's coordinates, `bounds` in the view's own, and a
// `transform` applied around the centre; `frame` is derived from them.
//
// Setters return early when nothing changed and mark the view for redraw otherwise.
// Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name as the automation driver reports it ("View", "Label", ...).
    [[nodiscard]] virtual std::string typeName() const { return "View"; }

    // --- The tree -----------------------------------------------------------------
    // Adding a view moves it from its superview, if it has one, to the top of this view's
    // subviews (to `index`, or next to `sibling`). Contracts: `view` is not null, not this
    // view and not one of its ancestors; `index` is at most the number of subviews;
    // `sibling` and the view brought to the front or sent to the back are subviews of
    // this view. Removing a view that has no superview does nothing.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View& view);
    void sendSubviewToBack(const View& view);
    [[nodiscard]] const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    [[nodiscard]] View* superview() const { return superview_; }
    [[nodiscard]] bool isDescendant(const View& ancestor) const;
    // The window at the root of this view's tree, if it is in one.
    [[nodiscard]] virtual Window* window() const;
    // The root of this view's tree that lays it out and draws it (the window), if any.
    [[nodiscard]] virtual ViewTreeHost* treeHost() const;

    // Called after the view joined or left a window (`window()` answers the new one).
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}

    // --- Geometry -----------------------------------------------------------------
    [[nodiscard]] Rect frame() const;
    void setFrame(const Rect& frame);
    [[nodiscard]] const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    [[nodiscard]] Point center() const { return center_; }
    void setCenter(Point center);
    [[nodiscard]] const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Maps from this view's bounds coordinates to its superview's, with the transform.
    [[nodiscard]] AffineTransform transformToSuperview() const;
    [[nodiscard]] AffineTransform presentedTransformToSuperview() const;
    [[nodiscard]] Point convertToWindow(Point point) const;
    [[nodiscard]] Point convertFromWindow(Point point) const;
    [[nodiscard]] Rect convertRectToWindow(const Rect& rect) const;  // bounding box
    [[nodiscard]] Point convert(Point point, const View* to) const;

    // --- Appearance ---------------------------------------------------------------
    [[nodiscard]] double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    [[nodiscard]] bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    [[nodiscard]] const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    [[nodiscard]] double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    [[nodiscard]] const Color& borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color);
    [[nodiscard]] bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    // A mask in the view's bounds coordinates; nothing means no mask.
    [[nodiscard]] const std::optional<BezierPath>& maskPath() const { return maskPath_; }
    void setMaskPath(std::optional<BezierPath> path);
    [[nodiscard]] double zPosition() const { return zPosition_; }
    void setZPosition(double z);

    // Gradient layers, drawn in order above the background colour and below the content.
    [[nodiscard]] const std::vector<GradientLayer>& gradientLayers() const { return gradientLayers_; }
    void insertGradientLayer(GradientLayer layer, std::size_t index = 0);
    void removeAllGradientLayers();

    // --- Identity and interaction -------------------------------------------------
    [[nodiscard]] bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    [[nodiscard]] const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier) { accessibilityIdentifier_ = std::move(identifier); }
    [[nodiscard]] int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Whether a touch at this view's centre would reach it now: the view is in a window
    // that takes touches, and hit testing there lands on the view or one of its subviews
    // (not on a view covering it). Keys that stand for touches ask this first.
    [[nodiscard]] bool isReachableByTouch() const;

    // --- Accessibility (AccessibilityTree.h) ----------------------------------------
    // How assistive tools see this view. Unset, the role and the name are those of the
    // view's kind (a label: its text; a button: its title); a control or a screen sets them
    // where the kind's own say too little (an image button's spoken name). One place per
    // control sets them; nothing else reads them but the accessibility tree.
    [[nodiscard]] AccessibilityRole accessibilityRole() const;
    void setAccessibilityRole(AccessibilityRole role) { accessibilityRole_ = role; }
    [[nodiscard]] std::string accessibilityLabel() const;
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    [[nodiscard]] AccessibilityTraits accessibilityTraits() const;
    void setAccessibilityTraits(AccessibilityTraits traits) { accessibilityTraits_ = traits; }
    // Hides the view and its subviews from assistive tools (the waiting cards of a stack).
    [[nodiscard]] bool accessibilityElementsHidden() const { return accessibilityElementsHidden_; }
    void setAccessibilityElementsHidden(bool hidden) { accessibilityElementsHidden_ = hidden; }

    // --- Layout -------------------------------------------------------------------
    // Lays out the subviews; called by the layout pass after the view's own frame is
    // known. The default does nothing beyond the constraint layout done for it.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    [[nodiscard]] bool needsLayout() const { return needsLayout_; }
    // Runs the layout pass of this view's window now, if anything needs it.
    void layoutIfNeeded();
    // Clears the flag after a layout pass laid this view out (for the layout engine).
    void markLaidOut() { needsLayout_ = false; }

    static constexpr double kNoIntrinsicMetric = -1;
    // The natural size of the content; kNoIntrinsicMetric in a dimension without one.
    [[nodiscard]] virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    // The natural size of the content when it is `width` wide, for content whose height
    // follows from its width (wrapping text). Default: intrinsicContentSize().
    [[nodiscard]] virtual Size intrinsicContentSizeForWidth(double width) const;
    // Tells the layout that the intrinsic size changed.
    void invalidateIntrinsicContentSize();

    // --- Constraint layout (Constraint.h, ConstraintLayoutEngine.h) -----------------
    // Anchors of the view's frame; leading and trailing are left and right.
    [[nodiscard]] LayoutXAxisAnchor leadingAnchor();
    [[nodiscard]] LayoutXAxisAnchor trailingAnchor();
    [[nodiscard]] LayoutXAxisAnchor leftAnchor();
    [[nodiscard]] LayoutXAxisAnchor rightAnchor();
    [[nodiscard]] LayoutXAxisAnchor centerXAnchor();
    [[nodiscard]] LayoutYAxisAnchor topAnchor();
    [[nodiscard]] LayoutYAxisAnchor bottomAnchor();
    [[nodiscard]] LayoutYAxisAnchor centerYAnchor();
    [[nodiscard]] LayoutDimension widthAnchor();
    [[nodiscard]] LayoutDimension heightAnchor();
    // The frame inset by the layout margins (see LayoutGuideKind); the safe area is the same.
    [[nodiscard]] LayoutGuide layoutMarginsGuide();
    [[nodiscard]] LayoutGuide safeAreaLayoutGuide();
    // The active constraints that relate this view.
    [[nodiscard]] std::vector<Constraint> constraints() const;

    // How strongly the view keeps its intrinsic size: hugging resists growing (default
    // 250), compression resistance resists shrinking (default 750).
    [[nodiscard]] float contentHuggingPriority(LayoutAxis axis) const;
    void setContentHuggingPriority(LayoutAxis axis, float priority);
    [[nodiscard]] float contentCompressionResistancePriority(LayoutAxis axis) const;
    void setContentCompressionResistancePriority(LayoutAxis axis, float priority);

    // --- Drawing ------------------------------------------------------------------
    void setNeedsDisplay();
    // Counts the calls of `setNeedsDisplay`: content drawn for one value can be kept
    // (a backing store) until it changes. A view whose pixels depend on more than its
    // presented bounds must call `setNeedsDisplay` on every change of it.
    [[nodiscard]] std::uint64_t displayGeneration() const { return displayGeneration_; }
    // Draws the view's own content in its bounds coordinates, after background,
    // gradients and border; subviews are drawn after it by the renderer. A frame paints
    // in bands on pool threads: this only reads what `prepareContent` made, and may run
    // on several threads at once.
    virtual void drawContent(GraphicsContext& context) const;
    // Makes what `drawContent` will read (a laid-out text, a text image, an image's
    // raster), on the main thread before a frame paints the view; `context` paints
    // nothing and has the transform that `drawContent` will have (`isPreparing`). The
    // default runs `drawContent` on it, which prepares the images it draws.
    virtual void prepareContent(GraphicsContext& context) const;
    // The area `drawContent` may paint, in bounds coordinates; the renderer clips a
    // subtree to its ancestor's rounded corners only where this reaches them. Content
    // that can overflow the bounds (an aspect-filled image) says so here.
    [[nodiscard]] virtual Rect drawingExtent() const { return presentedBounds(); }

    // The bounding box, in window points, of what this view's subtree painted when its
    // window last took its damage (`Window::takeDamage`): the bounds and drawing extents
    // after every presented transform, within the clips of the ancestors; empty when the
    // subtree painted nothing. A frame that repaints part of the window skips the subtrees
    // whose box misses it.
    [[nodiscard]] const Rect& shownExtent() const { return shownExtent_; }

    // Whether the renderer draws this view and its subtree from one image of them kept at
    // the device resolution of the superview, putting only the view's presented transform
    // and alpha on it when it draws it (the view can move, tilt, scale and fade for the
    // cost of copying the image). The image is made again when anything else that shows
    // changes: a display change of a subview (see `displayGeneration`) or the view's own
    // bounds, background, gradients, border or clipping. The view's own `drawContent` is
    // drawn as it was when the image was made. Pays while a subtree that is costly to draw
    // moves unchanged (a dragged card); turning it off drops the image unless it is kept
    // ready. Views with a mask path are always drawn directly.
    [[nodiscard]] bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize);
    // Whether the image of `shouldRasterize` is made and kept up to date while the view is
    // still drawn directly, so that it is there when the view starts to move (the card a
    // swipe will reveal). The renderer makes it after a frame, when the main queue gets to
    // it, not during one: nothing on screen waits for it.
    [[nodiscard]] bool keepsRasterizedImageReady() const { return keepsRasterizedImageReady_; }
    void setKeepsRasterizedImageReady(bool ready);
    // The image kept for `shouldRasterize` or kept ready (made by the renderer); nullptr
    // while the view has neither.
    [[nodiscard]] QtRasterizedLayer* rasterizedLayer() const { return rasterizedLayer_.get(); }

    // --- Touches and gestures -----------------------------------------------------
    // The deepest visible, interactive view under `point` (in this view's bounds
    // coordinates), front-most first; nothing when the point is outside or the view
    // takes no touches (hidden, transparent, interaction off, or held back while an
    // animation or a screen transition moves it: then what lies behind it is hit).
    [[nodiscard]] virtual View* hitTest(Point point);
    [[nodiscard]] virtual bool pointInside(Point point) const;

    // Touch delivery to the view the touch began on (after gesture recognisers had
    // their say). Default: nothing.
    virtual void touchesBegan(const Touch&) {}
    virtual void touchesMoved(const Touch&) {}
    virtual void touchesEnded(const Touch&) {}
    virtual void touchesCancelled(const Touch&) {}

    // A turn of the mouse wheel or a touchpad scroll over this view (Window::sendWheel):
    // `delta` in points towards the content's end (positive y shows what lies further
    // down). Answers whether the view took it. Default: not taken.
    virtual bool scrollWheel(Point /*delta*/) { return false; }

    // The entries this view adds to a context menu opened over it (a right click, a long
    // press, the menu key while it has the accessibility focus), before those of its
    // superviews and the window's own (Window::requestContextMenu). Asked each time.
    std::function<ContextMenuActions()> contextMenuActions;

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    [[nodiscard]] const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const
    {
        return gestureRecognizers_;
    }

    // --- Animation ----------------------------------------------------------------
    [[nodiscard]] PresentationState& presentation() { return presentation_; }
    [[nodiscard]] const PresentationState& presentation() const { return presentation_; }
    [[nodiscard]] Point presentedCenter() const { return presentation_.center.value_or(center_); }
    [[nodiscard]] Rect presentedBounds() const { return presentation_.bounds.value_or(bounds_); }
    [[nodiscard]] AffineTransform presentedTransform() const { return presentation_.transform.value_or(transform_); }
    [[nodiscard]] double presentedAlpha() const { return presentation_.alpha.value_or(alpha_); }
    [[nodiscard]] Color presentedBackgroundColor() const
    {
        return presentation_.backgroundColor.value_or(backgroundColor_);
    }
    [[nodiscard]] Color presentedBorderColor() const { return presentation_.borderColor.value_or(borderColor_); }

    // The slot for the view's constraint-layout state (ViewLayoutItem::of fills it).
    [[nodiscard]] ViewLayoutItem* layoutItem() const { return layoutItem_.get(); }
    void setLayoutItem(std::shared_ptr<ViewLayoutItem> item) { layoutItem_ = std::move(item); }

protected:
    // The kind's own accessibility, used while the view has none set. Default: no role,
    // no name, no traits.
    [[nodiscard]] virtual AccessibilityRole defaultAccessibilityRole() const { return AccessibilityRole::None; }
    [[nodiscard]] virtual std::string defaultAccessibilityLabel() const { return {}; }
    [[nodiscard]] virtual AccessibilityTraits defaultAccessibilityTraits() const { return AccessibilityTraits::None; }

    // For subclasses that want the tree to know a change of theirs needs a redraw.
    void contentChanged() { setNeedsDisplay(); }

private:
    friend class Window;

    void attach(std::shared_ptr<View> view, std::size_t index);
    // Marks the view's subtree for repaint at the next damage pass (and the path to it),
    // and asks for a frame; unlike setNeedsDisplay, the view's content stays as it is.
    void markNeedsRepaint();
    // The window learns that the area this subtree painted is free again.
    void damageShownExtent() const;
    void detachChild(const View& view);
    void notifyWindowChanged();

    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool clipsToBounds_ = false;
    std::optional<BezierPath> maskPath_;
    double zPosition_ = 0;
    std::vector<GradientLayer> gradientLayers_;
    bool userInteractionEnabled_ = true;
    std::string accessibilityIdentifier_;
    std::optional<AccessibilityRole> accessibilityRole_;
    std::optional<std::string> accessibilityLabel_;
    std::optional<AccessibilityTraits> accessibilityTraits_;
    bool accessibilityElementsHidden_ = false;
    int tag_ = 0;
    bool needsLayout_ = true;
    std::uint64_t displayGeneration_ = 0;
    Rect shownExtent_;
    // Set on a change of this view (its whole subtree repaints where it was and where it
    // is); `descendantNeedsRepaint_` on each view above one, so a damage pass walks only
    // the paths to what changed.
    bool needsRepaint_ = true;
    bool descendantNeedsRepaint_ = false;
    bool shouldRasterize_ = false;
    bool keepsRasterizedImageReady_ = false;
    std::unique_ptr<QtRasterizedLayer> rasterizedLayer_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    PresentationState presentation_;
    std::shared_ptr<ViewLayoutItem> layoutItem_;
};

// Subviews of `view` in drawing order: by z position, then by index (stable).
[[nodiscard]] std::vector<View*> subviewsInDrawingOrder(const View& view);

}  // namespace platform
