#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Platform/UI/Core/Damage.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/ViewTreeHost.h"
#include "Platform/UI/Core/WindowRoot.h"

namespace platform {

class TouchDispatcher;

// The root of a view tree on the screen. The host shows the key window and redraws it
// when `onNeedsDisplay` fires; the layout pass of the tree runs before each frame.
class Window : public View, public ViewTreeHost {
public:
    Window();
    ~Window() override;

    [[nodiscard]] std::string typeName() const override { return "Window"; }
    [[nodiscard]] Window* window() const override { return const_cast<Window*>(this); }
    [[nodiscard]] ViewTreeHost* treeHost() const override { return const_cast<Window*>(this); }

    void makeKeyAndVisible();
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] static Window* keyWindow();
    // Every window that exists, in order of creation.
    [[nodiscard]] static const std::vector<Window*>& windows();

    // The screen whose view fills the window (see rootViewController in
    // ViewController.h for it as a screen). Setting one replaces the old root (which
    // disappears and is released on the main queue) and makes the new one appear.
    [[nodiscard]] WindowRoot* root() const { return root_.get(); }
    void setRoot(std::shared_ptr<WindowRoot> root);

    // Delivers one touch (locations in window points) through hit testing and the
    // gesture recognisers; see TouchDispatcher for the rules.
    void sendTouch(const Touch& touch);
    // Delivers one wheel or touchpad scroll at `location` (window points): offered to the
    // view hit there and then to its superviews (View::scrollWheel) until one takes it.
    // Dropped, like touches, while the window ignores interaction. Answers whether a view
    // took it.
    bool sendWheel(Point location, Point delta);
    // While ignoring, new touches are dropped everywhere: between
    // begin/endIgnoringInteraction only. Animations and screen transitions hold back
    // touches on the views they move, never on the whole window (see View::hitTest).
    [[nodiscard]] bool isIgnoringInteraction() const;
    // Something outside any one window that holds a view back from touches while it
    // answers true for it: an animation that moves the view without allowing
    // interaction, a screen transition bringing it in. Hit testing passes over a held
    // view and its subviews (View::hitTest). The animation layer adds its holds when it
    // first runs; adding one twice counts once.
    using TouchHold = bool (*)(const View& view);
    static void addTouchHold(TouchHold hold);
    [[nodiscard]] static bool isHeldFromTouches(const View& view);
    void beginIgnoringInteraction() { ++ignoringInteraction_; }
    void endIgnoringInteraction()
    {
        if (ignoringInteraction_ > 0) --ignoringInteraction_;
    }

    // Delivers one key press: to the window's leading commands, then to the root, which
    // offers it to its screens (the top-most one first, see ViewController::performKey),
    // then to the window's own commands; the first command that takes it ends the walk.
    // Dropped, like touches, while the window ignores interaction. Answers whether a
    // command took it.
    bool sendKey(const KeyPress& press);
    // Delivers a file dropped at `location` (window points) from a file manager: handed
    // to the application (Application::openFile). Refused while the window ignores
    // interaction or when the point is outside it. Answers whether it was taken.
    bool sendDrop(Point location, const std::filesystem::path& path);

    // A key of the window itself (the host's), offered after every screen.
    void addKeyCommand(KeyCommand command) { keyCommands_.push_back(std::move(command)); }
    // A key of a mode the whole window is in, offered before any screen: a command that
    // declines (answers false) lets the key go on to the screens.
    void addLeadingKeyCommand(KeyCommand command) { leadingKeyCommands_.push_back(std::move(command)); }

    // --- The context menu ----------------------------------------------------------
    // Adds an entry to the window's context menu, after the entries added before it. The
    // window's entries follow those of the views under the place the menu opens at. A
    // shortcut also works while no menu is open, after every screen's keys.
    void addContextMenuAction(ContextMenuAction action);
    [[nodiscard]] const ContextMenuActions& contextMenuActions() const { return contextMenuActions_; }
    // Shows the menu for `location` (window points; nothing: the view with the
    // accessibility focus, else the window's centre): the entries of the views from the
    // one hit there up to the window, then the window's. The right click, the long press,
    // the menu key and Shift+F10 come here. Answers false, showing nothing, when there are
    // no entries, no presenter, or the window ignores interaction.
    bool requestContextMenu(std::optional<Point> location = std::nullopt);
    // What shows a menu (the screens layer's ContextMenuController::install): given the
    // entries and where, in window points; answers whether it showed one.
    using ContextMenuPresenter = std::function<bool(Window& window, Point location, ContextMenuActions actions)>;
    void setContextMenuPresenter(ContextMenuPresenter presenter) { contextMenuPresenter_ = std::move(presenter); }

    // Called (on the main thread) when a view of this tree needs to be drawn again or
    // laid out again; the host schedules a frame.
    std::function<void()> onNeedsDisplay;
    void requestDisplay() override;

    // --- Damage: what a frame repaints -----------------------------------------------
    // The area, in window points, that changed on screen since the last call: where each
    // changed view's subtree painted at the last pass and where it paints now, areas left
    // by removed views, and whatever was damaged by hand. Call it after the layout pass
    // and right before painting that area: it also records where every subtree paints
    // now (View::shownExtent), which that frame uses to skip what it does not touch.
    [[nodiscard]] Damage takeDamage();
    // Adds `rect` (window points) to the next frame's damage and schedules a frame.
    void addDamage(const Rect& rect);
    // The whole window repaints at the next frame (a new root, a new key window).
    void damageAll();

    // The layout pass: lets the installed layout engine place every view of the tree
    // that uses constraints, then calls layoutSubviews top-down where needed. Contract:
    // not called from inside the pass (from a layoutSubviews).
    void layoutIfNeeded() override;
    [[nodiscard]] bool needsLayoutPass() const { return needsLayoutPass_; }
    void setNeedsLayoutPass() override;

    // The constraint engine of this window's tree; a ConstraintLayoutEngine unless replaced.
    class LayoutEngine {
    public:
        virtual ~LayoutEngine() = default;
        virtual void layout(Window& window) = 0;
    };
    void setLayoutEngine(std::unique_ptr<LayoutEngine> engine) { layoutEngine_ = std::move(engine); }
    [[nodiscard]] LayoutEngine* layoutEngine() const { return layoutEngine_.get(); }

private:
    Rect updateShownExtent(View& view, const AffineTransform& toWindow, const Rect& clip, bool repaints,
                           Damage& damage);
    static void clearRepaintMarks(View& view);

    std::shared_ptr<WindowRoot> root_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::vector<KeyCommand> keyCommands_;
    ContextMenuActions contextMenuActions_;
    ContextMenuPresenter contextMenuPresenter_;
    std::vector<KeyCommand> leadingKeyCommands_;
    int ignoringInteraction_ = 0;
    bool needsLayoutPass_ = true;
    bool inLayoutPass_ = false;
    Damage damage_;
    std::unique_ptr<LayoutEngine> layoutEngine_;
};

}  // namespace platform
