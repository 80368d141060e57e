#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Animation/Animated.h"
#include "Platform/UI/Controls/TabBarItem.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/WindowRoot.h"

namespace platform {

class NavigationController;
class TabBarController;
class ViewTransition;
class Window;

// FullScreen covers the presenting screen, which disappears meanwhile (its view leaves
// the window). OverFullScreen leaves the presenting screen on screen and in its
// appeared state, for content that does not cover everything (alerts).
enum class ModalPresentationStyle { FullScreen, OverFullScreen };

// One screen: a view loaded on first use and its life cycle.
//
// Ownership: containers own their children (shared pointers down), the presenting
// screen owns the one it presents, the window owns its root screen; everything else
// observes (parents and presenters are seen weakly). A screen that leaves a container
// or is dismissed is released on the main queue after its transition, never inside
// the call that made it leave, so a screen may pop or dismiss itself from its own
// callbacks.
//
// Appearance: viewWillAppear, then (after the transition) viewDidAppear; likewise
// viewWillDisappear and viewDidDisappear. Containers forward appearance to the children
// they show. Main thread only.
class ViewController : public std::enable_shared_from_this<ViewController>, public WindowRoot {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class name as the automation driver reports it.
    [[nodiscard]] virtual std::string typeName() const { return "ViewController"; }
    // "<TypeName: 0x…>": the class name and the object's address.
    [[nodiscard]] std::string description() const;

    // --- The view -------------------------------------------------------------------
    // Loads the view on first access (loadView, then viewDidLoad).
    [[nodiscard]] const std::shared_ptr<View>& view() final;
    [[nodiscard]] View* viewIfLoaded() const final { return view_.get(); }
    [[nodiscard]] bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();

    // --- Relations ------------------------------------------------------------------
    [[nodiscard]] ViewController* parent() const { return parent_.lock().get(); }
    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    // The nearest navigation (tab bar) container among this screen and its ancestors.
    [[nodiscard]] NavigationController* navigationController() const;
    [[nodiscard]] TabBarController* tabBarController() const;

    // --- Modal presentation ---------------------------------------------------------
    // The screen presented over this one's presentation context (the outermost
    // ancestor: a child presents through its container), if any.
    [[nodiscard]] ViewController* presentedViewController() const;
    // The screen that presented this one (or this one's outermost ancestor), if any.
    [[nodiscard]] ViewController* presentingViewController() const;

    // Presents `controller` over this screen's context, full window, sliding up when
    // animated; `completion` runs after the transition. Refused with a console line
    // (and no completion) when the context already presents a screen or is not in a
    // window.
    void present(std::shared_ptr<ViewController> controller, Animated animated, std::function<void()> completion = {});
    // Dismisses the screen this one presents or, if it presents none, this one (or its
    // outermost ancestor) from its presenter; screens presented above go with it.
    // `completion` runs after the transition.
    void dismiss(Animated animated, std::function<void()> completion = {});

    [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // What this screen shows in a tab bar container.
    [[nodiscard]] TabBarItem& tabBarItem() { return tabBarItem_; }
    [[nodiscard]] const TabBarItem& tabBarItem() const { return tabBarItem_; }

    // --- Appearance, driven by containers, presentations and the window --------------
    // Sends viewWillAppear or viewWillDisappear unless the screen is already on its way
    // there; endAppearanceTransition sends the matching did-callback.
    void beginAppearanceTransition(bool appearing, bool animated) final;
    void endAppearanceTransition() final;
    [[nodiscard]] bool isAppeared() const { return appearance_ == Appearance::Appeared; }

    // --- Keys -----------------------------------------------------------------------
    // Adds a key this screen answers while it is its window's key screen or contains
    // it (Window::sendKey); commands are offered in the order they were added. They
    // live as long as the screen.
    void addKeyCommand(KeyCommand command);
    // Offers `press` to this screen's own commands; answers whether one took it.
    bool performKeyCommand(const KeyPress& press);
    // For containers: the child on screen that keys go to before this screen (the top
    // of a navigation stack, the selected tab). Default: none.
    [[nodiscard]] virtual ViewController* childForKeys() const { return nullptr; }
    // The top-most screen shown from this one down: the screen presented over it if
    // any, else the child its container shows (childForKeys), and so on.
    [[nodiscard]] ViewController* keyScreen();
    // As the window's root: offers `press` to the key screen and then up through its
    // containers to this one. Screens covered by a presented one get no keys, so an
    // alert's keys are the only ones while it shows; nothing while the key screen is
    // not (yet) on screen.
    bool performKey(const KeyPress& press) override;

protected:
    // Makes the view; the default is a plain view of the screen's size.
    virtual void loadView();
    void setView(std::shared_ptr<View> view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // How this screen's view comes and goes when presented: `applyPresentationState`
    // puts the view where it is when off screen (false) or on screen (true), and the
    // change between the two is animated over `presentationDuration`. The default
    // slides in from the bottom edge.
    [[nodiscard]] virtual Milliseconds presentationDuration() const { return 350; }
    virtual void applyPresentationState(View& view, bool onScreen);

    // Whether the screen is on screen or on its way there.
    [[nodiscard]] bool isAppearingOrAppeared() const
    {
        return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared;
    }

    // For containers: adopt or give up a child (its parent becomes this screen).
    void addChild(std::shared_ptr<ViewController> child);
    // Answers the child so that the caller decides when it is released.
    std::shared_ptr<ViewController> removeChild(const ViewController& child);
    // The children on screen with this one; appearance is forwarded to them.
    [[nodiscard]] virtual std::vector<ViewController*> childrenForAppearance() const { return {}; }

    // Drops `controllers` on the main queue, so that nothing is released inside the
    // call (or the callback) that made it leave.
    static void releaseLater(std::vector<std::shared_ptr<ViewController>> controllers);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    // The containers answer themselves, for navigationController() and tabBarController().
    [[nodiscard]] virtual NavigationController* asNavigationController() const { return nullptr; }
    [[nodiscard]] virtual TabBarController* asTabBarController() const { return nullptr; }

    [[nodiscard]] ViewController& presentationContext();
    [[nodiscard]] const ViewController& presentationContext() const;
    void dismissPresented(Animated animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewTransition> presentationTransition_;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    TabBarItem tabBarItem_;
    std::vector<KeyCommand> keyCommands_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool loadingView_ = false;
};

// The screen at the root of `window`, if one was set.
[[nodiscard]] ViewController* rootViewController(const Window& window);

}  // namespace platform
