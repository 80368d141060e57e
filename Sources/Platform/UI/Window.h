#pragma once

#include <functional>
#include <memory>

#include "Platform/UI/KeyCommand.h"
#include "Platform/UI/View.h"

namespace platform {

class TouchDispatcher;
class ViewController;

// The root of a view tree on the screen. The host shows the key window and redraws it
// when `onNeedsDisplay` fires; the layout pass of the tree runs before each frame.
class Window : public View {
  public:
    Window();
    ~Window() override;

    [[nodiscard]] std::string typeName() const override { return "Window"; }
    [[nodiscard]] Window* window() const override { return const_cast<Window*>(this); }

    void makeKeyAndVisible();
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] static Window* keyWindow();
    // Every window that exists, in order of creation.
    [[nodiscard]] static const std::vector<Window*>& windows();

    // The screen whose view fills the window. Setting one replaces the old root (which
    // disappears and is released on the main queue) and makes the new one appear.
    [[nodiscard]] ViewController* rootViewController() const { return rootViewController_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Delivers one touch (locations in window points) through hit testing and the
    // gesture recognisers; see TouchDispatcher for the rules.
    void sendTouch(const Touch& touch);
    // While ignoring, new touches are dropped: during screen transitions, animations
    // that block interaction, and between begin/endIgnoringInteraction.
    [[nodiscard]] bool isIgnoringInteraction() const;
    void beginIgnoringInteraction() { ++ignoringInteraction_; }
    void endIgnoringInteraction() {
        if (ignoringInteraction_ > 0) --ignoringInteraction_;
    }

    // Delivers one key press. It goes to the key screen (below) and then up through its
    // containers to the root screen, each offering it to its key commands, and last to
    // the window's own commands; the first command that takes it ends the walk. Screens
    // covered by a presented one get no keys, so an alert's keys are the only ones while
    // it shows. Dropped, like touches, while the window ignores interaction or the key
    // screen is not (yet) on screen. Answers whether a command took it.
    bool sendKey(const KeyPress& press);
    // The top-most screen shown: from the root, the screen presented over it if any,
    // else the child its container shows (ViewController::childForKeys), and so on.
    [[nodiscard]] ViewController* keyScreen() const;
    // A key of the window itself (the host's), offered after every screen.
    void addKeyCommand(KeyCommand command) { keyCommands_.push_back(std::move(command)); }

    // Called (on the main thread) when a view of this tree needs to be drawn again or
    // laid out again; the host schedules a frame.
    std::function<void()> onNeedsDisplay;
    void requestDisplay();

    // The layout pass: lets the installed layout engine place every view of the tree
    // that uses constraints, then calls layoutSubviews top-down where needed.
    void layoutIfNeeded();
    [[nodiscard]] bool needsLayoutPass() const { return needsLayoutPass_; }
    void setNeedsLayoutPass();

    // The constraint engine of this window's tree; a ConstraintLayoutEngine unless replaced.
    class LayoutEngine {
      public:
        virtual ~LayoutEngine() = default;
        virtual void layout(Window& window) = 0;
    };
    void setLayoutEngine(std::unique_ptr<LayoutEngine> engine) { layoutEngine_ = std::move(engine); }
    [[nodiscard]] LayoutEngine* layoutEngine() const { return layoutEngine_.get(); }

  private:
    std::shared_ptr<ViewController> rootViewController_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::vector<KeyCommand> keyCommands_;
    int ignoringInteraction_ = 0;
    bool needsLayoutPass_ = true;
    bool inLayoutPass_ = false;
    std::unique_ptr<LayoutEngine> layoutEngine_;
};

}  // namespace platform
