#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Screens/ViewController.h"

namespace platform {

class Button;
class ContainerView;
class Label;

enum class AlertActionStyle { Default, Cancel };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    // Runs on the main queue after the alert has been dismissed.
    std::function<void()> handler;
};

// A message with buttons, presented modally over the current screen: a centred dark
// card (bold title, message, then the actions) over a dimmed backdrop. Two actions sit
// side by side, the cancel one on the left; otherwise they are stacked, the cancel one
// last. Choosing an action dismisses the alert and, once it is gone, runs the action's
// handler; further taps meanwhile are ignored. The presenting screen stays on screen
// (no disappearance callbacks). To assistive tools the card is a modal dialog named
// after the title.
class AlertController : public ViewController {
public:
    static constexpr double kCardWidth = 270;
    static constexpr double kButtonHeight = 44;

    AlertController(std::string title, std::string message);
    ~AlertController() override;

    [[nodiscard]] std::string typeName() const override { return "AlertController"; }

    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] const std::string& message() const { return message_; }
    // Actions are added before the alert is presented.
    void addAction(AlertAction action);
    [[nodiscard]] const std::vector<AlertAction>& actions() const { return actions_; }

    // The action buttons in the order they are shown (for tests and the driver).
    [[nodiscard]] std::vector<Button*> actionButtons() const;

    // The action Return picks: the first of the default style. Escape picks the first
    // of the cancel style; an alert without one cannot be dismissed by a key, as it
    // cannot be dismissed by a touch. Each key taps that action's button.
    [[nodiscard]] std::optional<std::size_t> preferredActionIndex() const;
    [[nodiscard]] std::optional<std::size_t> cancelActionIndex() const;

protected:
    void loadView() override;
    [[nodiscard]] Milliseconds presentationDuration() const override { return 200; }
    void applyPresentationState(View& view, bool onScreen) override;

private:
    void choose(std::size_t index);
    bool tapActionButton(std::optional<std::size_t> actionIndex);
    void layoutCard(ContainerView& root);
    [[nodiscard]] std::vector<std::size_t> displayOrder() const;

    std::string title_;
    std::string message_;
    std::vector<AlertAction> actions_;
    std::shared_ptr<View> card_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;  // in display order
    std::vector<std::shared_ptr<View>> separators_;
    bool chosen_ = false;
};

}  // namespace platform
