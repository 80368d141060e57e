/*
 * Builds its window and screens in code and reports what happens through console lines and
 * accessibility identifiers, which a driver can read from outside. The delegate's launch step
 * creates the window, puts the home controller in a navigation controller and shows it; from there
 * the button closures push the detail screen, present the modal one and dismiss it. Each
 * controller adds its views in viewDidLoad(). The one state kept between runs is the launch count
 * in the user defaults.
 */
#pragma once

// A small application made of platform parts only, for driving the automation layer
// before the real application exists: a navigation stack whose first screen has a
// title, a coloured swatch, a card that takes swipes and a button that pushes a second
// screen; the second screen presents a modal one. Header-only, so that the test and
// Tools/zarvish-automation-demo.cpp share it.

#include <memory>
#include <string>

#include "Platform/Automation/ViewNode.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/ApplicationDelegate.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Screens/ViewController.h"

namespace automation_demo {

using namespace platform;

// The six colours all differ, so a sampled pixel tells which screen or control is showing. Being
// inline, they can be defined in this header and still be shared by all the sources that include
// it.
inline const Color kHomeColor = Color::hex(0x203040);
inline const Color kSwatchColor = Color::hex(0x00C040);
inline const Color kCardColor = Color::hex(0xF0C020);
inline const Color kButtonColor = Color::hex(0xE04030);
inline const Color kDetailColor = Color::hex(0x402060);
inline const Color kModalColor = Color::hex(0x101010);

// The identifier is separate from the text, so a view can still be found after its text changes,
// as the swipe label's does.
inline std::shared_ptr<Label> makeLabel(std::string text, std::string identifier, Rect frame)
{
    auto label = std::make_shared<Label>(std::move(text));
    label->setAccessibilityIdentifier(std::move(identifier));
    label->setFrame(frame);
    label->setTextColor(Color::white());
    label->setFont(Font::system(24, FontWeight::Bold));
    return label;
}

inline std::shared_ptr<Button> makeButton(std::string title, std::string identifier, Rect frame)
{
    auto button = std::make_shared<Button>();
    button->setTitle(std::move(title));
    button->setAccessibilityIdentifier(std::move(identifier));
    button->setFrame(frame);
    button->setBackgroundColor(kButtonColor);
    button->setCornerRadius(12);
    return button;
}

// The view that the driver's `swipe` aims at by default.
class DemoCardView : public View {
public:
    // The delegate registers its describer under this same text; changing one without the other
    // would separate the card from its describer.
    [[nodiscard]] std::string typeName() const override { return "DemoCardView"; }
};

class DemoModalViewController : public ViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "DemoModalViewController"; }

protected:
    void viewDidLoad() override
    {
        view()->setBackgroundColor(kModalColor);
        auto close = makeButton("Close", "closeButton", {96, 400, 200, 60});
        // The closure holds a bare this, so it must not run once the controller is gone.
        close->onTouchUpInside = [this] { dismiss(Animated::Yes); };
        view()->addSubview(close);
    }
};

class DemoDetailViewController : public ViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "DemoDetailViewController"; }

protected:
    void viewDidLoad() override
    {
        view()->setBackgroundColor(kDetailColor);
        view()->addSubview(makeLabel("Details", "detailLabel", {20, 120, 353, 40}));
        auto present = makeButton("Present", "presentButton", {96, 400, 200, 60});
        present->onTouchUpInside = [this] {
            // The explicit this-> is needed: the local button is also called present and would
            // hide the member function inside the lambda.
            this->present(std::make_shared<DemoModalViewController>(), Animated::Yes);
        };
        view()->addSubview(present);
    }
};

class DemoHomeViewController : public ViewController {
public:
    [[nodiscard]] std::string typeName() const override { return "DemoHomeViewController"; }

protected:
    void viewDidLoad() override
    {
        view()->setBackgroundColor(kHomeColor);
        // The frames on this screen do not overlap, so a touch lands on one view: title 80 to 120,
        // swatch 140 to 240, swipe label 250 to 290, button 400 to 460 and card 560 to 760,
        // measured from the top.
        view()->addSubview(makeLabel("Hello", "titleLabel", {20, 80, 353, 40}));

        auto swatch = std::make_shared<View>();
        swatch->setAccessibilityIdentifier("swatch");
        swatch->setFrame({20, 140, 100, 100});
        swatch->setBackgroundColor(kSwatchColor);
        view()->addSubview(swatch);

        auto swipes = makeLabel("No swipe", "swipeLabel", {20, 250, 353, 40});
        view()->addSubview(swipes);
        auto card = std::make_shared<DemoCardView>();
        card->setAccessibilityIdentifier("card");
        card->setFrame({96, 560, 200, 200});
        card->setBackgroundColor(kCardColor);
        // One recognizer takes all four directions as a combined mask, and direction() then tells
        // which of them was made.
        auto recognizer = std::make_shared<SwipeGestureRecognizer>(SwipeDirection::Left | SwipeDirection::Right |
                                                                   SwipeDirection::Up | SwipeDirection::Down);
        // The closure lives in the card's recognizer, and a weak pointer keeps it from prolonging
        // the label's life. If the label is gone its text is skipped, but the console line is
        // still printed.
        std::weak_ptr<Label> weakSwipes = swipes;
        recognizer->onAction = [weakSwipes](GestureRecognizer& gesture) {
            // The cast is unchecked and holds because this closure is set on a
            // SwipeGestureRecognizer and nowhere else.
            const auto direction = static_cast<SwipeGestureRecognizer&>(gesture).direction();
            if (auto label = weakSwipes.lock()) label->setText(std::string("Swiped ") + swipeDirectionName(direction));
            Console::print(std::string("Swiped ") + swipeDirectionName(direction));
        };
        card->addGestureRecognizer(recognizer);
        view()->addSubview(card);

        auto next = makeButton("Next", "nextButton", {96, 400, 200, 60});
        next->onTouchUpInside = [this] {
            Console::print("Next tapped");
            // This relies on the controller standing inside a navigation controller, as the
            // delegate arranges. Each tap creates a new detail screen.
            navigationController()->push(std::make_shared<DemoDetailViewController>(), Animated::Yes);
        };
        view()->addSubview(next);
    }
};

class DemoApplicationDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching() override
    {
        // The demo card stands for the top card of a stack: `swipe` aims at it by default.
        ViewNode::setDescriber("DemoCardView", {.addFields = {}, .isTopCard = [](const View& view) {
                                                    return dynamic_cast<const DemoCardView*>(&view) != nullptr;
                                                }});
        window_ = std::make_shared<Window>();
        window_->setFrame(Screen::main().bounds());
        window_->setBackgroundColor(Color::black());
        auto navigation = std::make_shared<NavigationController>(std::make_shared<DemoHomeViewController>());
        navigation->setNavigationBarHidden(true, Animated::No);
        // The root is set before the window is shown, so the window does not first appear without
        // content.
        window_->setRoot(navigation);
        window_->makeKeyAndVisible();
        // The count is stored as text. A first run finds nothing, takes "0" and prints 1; a stored
        // "4" gives 5. The value has to begin with a number, since std::stoi throws otherwise.
        const int launches = std::stoi(UserDefaults::standard().string("launchCount").value_or("0")) + 1;
        UserDefaults::standard().set(std::to_string(launches), "launchCount");
        Console::print("Launched " + std::to_string(launches));
        return true;
    }
    void didBecomeActive() override { Console::print("Became active"); }
    void didEnterBackground() override { Console::print("Entered background"); }
    bool openUrl(const Url& url) override
    {
        // Only the demo scheme is accepted. The console line is printed in both cases, so a driver
        // can tell a refused address from one that did not arrive.
        const bool handled = url.scheme() == "demo";
        Console::print("Open " + url.absoluteString() + (handled ? " handled" : " refused"));
        return handled;
    }

private:
    // Keeps the window alive after didFinishLaunching() returns, for as long as the delegate
    // exists.
    std::shared_ptr<Window> window_;
};

}  // namespace automation_demo
