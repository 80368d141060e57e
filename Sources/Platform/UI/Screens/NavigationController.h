#pragma once

#include <memory>
#include <vector>

#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

class ViewTransition;

// A stack of screens; the top one is on screen. Pushing slides the new screen in from
// the right, popping slides the top one out to the right, each over kTransitionDuration
// while touches are ignored.
//
// Appearance order of a change of top: the new top's viewWillAppear, the old top's
// viewWillDisappear, the transition, the old top's viewDidDisappear, the new top's
// viewDidAppear. A change made while a transition runs first completes that one.
// The stack always answers the latest state, even during a transition. Screens that
// leave the stack are released after their transition, on the main queue.
class NavigationController : public ViewController {
public:
    static constexpr Milliseconds kTransitionDuration = 350;
    static constexpr double kBarHeight = 44;

    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    [[nodiscard]] std::string typeName() const override { return "NavigationController"; }

    void push(std::shared_ptr<ViewController> controller, Animated animated);
    // Removes the top screen unless it is the root; answers it.
    std::shared_ptr<ViewController> pop(Animated animated);
    // Removes every screen above the root; answers them, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToRoot(Animated animated);
    // Replaces the whole stack (the last one on top). The change is shown as a push when
    // the new top was not in the stack and as a pop otherwise.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, Animated animated);

    // Bottom first.
    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    [[nodiscard]] ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }

    // A shown bar is a plain strip across the top (the status area plus kBarHeight);
    // the screens' views start below it. Hidden, the screens fill the container.
    [[nodiscard]] bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, Animated animated);
    [[nodiscard]] View& navigationBar();

    [[nodiscard]] ViewController* childForKeys() const override { return topViewController(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    [[nodiscard]] std::vector<ViewController*> childrenForAppearance() const override;

private:
    [[nodiscard]] NavigationController* asNavigationController() const override
    {
        return const_cast<NavigationController*>(this);
    }

    enum class Direction { Forward, Back };

    void showTop(ViewController* from, Direction direction, Animated animated,
                 std::vector<std::shared_ptr<ViewController>> leaving);
    void adoptStack();
    void finishTransition();
    void layoutContent(ContainerView& container);
    [[nodiscard]] Rect contentFrame() const;

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> bar_;
    std::shared_ptr<ViewTransition> transition_;
    // Screens that left the stack while a transition ran; released when it ends.
    std::vector<std::shared_ptr<ViewController>> leaving_;
    bool barHidden_ = false;
};

}  // namespace platform
