/*
 * Turns a title, a message and a list of actions into a card over a backdrop, and runs one chosen
 * action after the dismissal. addAction just records; loadView builds labels, separators and
 * buttons once, and the root view's layout hook calls layoutCard to place them. displayOrder links
 * an action's index to its button's position: loadView creates the buttons in that order and
 * tapActionButton searches it to find one again, so it must give the same order both times.
 * Touches and keys both end in choose, where chosen_ lets a single action through.
 */
#include "Platform/UI/Screens/AlertController.h"

#include <algorithm>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

namespace {
const Color kBackdropColor = Color::black().withAlpha(0.4);
const Color kCardColor = Color::hex(0x2C2C2E);
const Color kTextColor = Color::white();
const Color kActionColor = Color::hex(0x0A84FF);
const Color kSeparatorColor = Color::hex(0x545458, 0.6);
constexpr double kCardCornerRadius = 14;
constexpr double kTextInset = 16;
constexpr double kTitleTop = 19;
constexpr double kMessageGap = 4;
constexpr double kTextBottom = 20;
constexpr double kSeparatorWidth = 0.5;
constexpr double kTitleSize = 17;
constexpr double kMessageSize = 13;
}  // namespace

AlertController::AlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message))
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    // The index is looked up when the key is pressed, so actions added after construction count.
    addKeyCommand({Key::Return, KeyModifiers::None, [this] { return tapActionButton(preferredActionIndex()); }});
    addKeyCommand({Key::Escape, KeyModifiers::None, [this] { return tapActionButton(cancelActionIndex()); }});
}

std::optional<std::size_t> AlertController::preferredActionIndex() const
{
    for (std::size_t index = 0; index < actions_.size(); ++index) {
        if (actions_[index].style == AlertActionStyle::Default) return index;
    }
    return std::nullopt;
}

std::optional<std::size_t> AlertController::cancelActionIndex() const
{
    for (std::size_t index = 0; index < actions_.size(); ++index) {
        if (actions_[index].style == AlertActionStyle::Cancel) return index;
    }
    return std::nullopt;
}

// Maps an action index to its button through displayOrder. With a default action at 0 and a cancel
// one at 1 the order is {1, 0}, so index 0 is found at position 1 and buttons_[1] is tapped.
// Answers false when there is no such action, or while buttons_ is still empty because the view
// has not been loaded.
bool AlertController::tapActionButton(std::optional<std::size_t> actionIndex)
{
    if (!actionIndex) return false;
    const auto order = displayOrder();
    const auto shown = std::find(order.begin(), order.end(), *actionIndex);
    const auto position = static_cast<std::size_t>(shown - order.begin());
    if (shown == order.end() || position >= buttons_.size()) return false;
    // The button's own tap: refused, like a touch, once an action has been chosen.
    const auto button = buttons_[position];
    // The local shared_ptr keeps the button alive during the tap, even if its handler leads to
    // buttons_ being released.
    return button->performTap();
}

AlertController::~AlertController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded())) container->onLayoutSubviews = nullptr;
    // These closures call choose through a raw `this`, and a card that is still held keeps its
    // buttons too.
    for (const auto& button : buttons_) button->onTouchUpInside = nullptr;
}

void AlertController::addAction(AlertAction action)
{
    // No button is made here. Once loadView has run, a further action could change displayOrder
    // and make tapActionButton pick another action's button.
    actions_.push_back(std::move(action));
}

// Answers action indices in the order shown, starting from the order of addition. The partitions
// are stable, so actions of one kind keep their relative order: {default, cancel} gives {1, 0},
// while {cancel, default, default} gives {1, 2, 0}.
std::vector<std::size_t> AlertController::displayOrder() const
{
    std::vector<std::size_t> order(actions_.size());
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    const auto isCancel = [&](std::size_t index) { return actions_[index].style == AlertActionStyle::Cancel; };
    if (actions_.size() == 2) {
        std::stable_partition(order.begin(), order.end(), isCancel);
    } else {
        std::stable_partition(order.begin(), order.end(), [&](std::size_t index) { return !isCancel(index); });
    }
    return order;
}

std::vector<Button*> AlertController::actionButtons() const
{
    std::vector<Button*> buttons;
    for (const auto& button : buttons_) buttons.push_back(button.get());
    return buttons;
}

void AlertController::loadView()
{
    auto root = std::make_shared<ContainerView>();
    root->setFrame(Screen::main().bounds());
    root->setBackgroundColor(kBackdropColor);
    root->onLayoutSubviews = [this](ContainerView& view) { layoutCard(view); };

    card_ = std::make_shared<View>();
    card_->setBackgroundColor(kCardColor);
    card_->setCornerRadius(kCardCornerRadius);
    // The buttons and separators reach the card's edges, so they have to be cut to its rounded
    // corners.
    card_->setClipsToBounds(true);
    card_->setAccessibilityIdentifier("alertView");
    card_->setAccessibilityRole(AccessibilityRole::Dialog);
    card_->setAccessibilityLabel(title_);
    card_->setAccessibilityTraits(AccessibilityTraits::Modal);
    root->addSubview(card_);

    titleLabel_ = std::make_shared<Label>(title_);
    titleLabel_->setFont(Font::system(kTitleSize, FontWeight::Semibold));
    messageLabel_ = std::make_shared<Label>(message_);
    messageLabel_->setFont(Font::system(kMessageSize));
    for (const auto& label : {titleLabel_, messageLabel_}) {
        label->setTextColor(kTextColor);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        card_->addSubview(label);
    }

    // Each pass adds one separator and one button, so both vectors share the slot number that
    // layoutCard uses.
    for (const std::size_t index : displayOrder()) {
        const AlertAction& action = actions_[index];
        auto separator = std::make_shared<View>();
        separator->setBackgroundColor(kSeparatorColor);
        card_->addSubview(separator);
        separators_.push_back(std::move(separator));

        auto button = std::make_shared<Button>();
        button->setTitle(action.title);
        button->setTitleColor(kActionColor);
        button->setTitleColor(kActionColor.withAlpha(0.5), ControlState::Highlighted);
        button->setTitleFont(
            Font::system(17, action.style == AlertActionStyle::Cancel ? FontWeight::Semibold : FontWeight::Regular));
        // Captures the action's index, not its slot, so choose can read actions_ directly whatever
        // the display order.
        button->onTouchUpInside = [this, index] { choose(index); };
        // Comparing with an empty optional is false, so without a default-style action no button
        // gets this trait.
        if (index == preferredActionIndex()) button->setAccessibilityTraits(AccessibilityTraits::Default);
        card_->addSubview(button);
        buttons_.push_back(std::move(button));
    }
    setView(std::move(root));
}

// Stacks everything from the top down, with y as the running edge, then centres the card. A title
// 20 high and a message 32 high give y = 19 + 20 + 4 + 32 + 20 = 95; two buttons side by side make
// the card 139 high, three stacked ones 227.
void AlertController::layoutCard(ContainerView& root)
{
    const double textWidth = kCardWidth - 2 * kTextInset;
    double y = kTitleTop;
    // An empty text is given an empty size instead of being measured, so its label takes no room.
    const Size titleSize = title_.empty() ? Size{} : titleLabel_->sizeThatFits(textWidth);
    titleLabel_->setFrame({kTextInset, y, textWidth, titleSize.height});
    y += titleSize.height;
    const Size messageSize = message_.empty() ? Size{} : messageLabel_->sizeThatFits(textWidth);
    // The gap separates two texts; with either one empty it is left out.
    if (!message_.empty()) y += title_.empty() ? 0 : kMessageGap;
    messageLabel_->setFrame({kTextInset, y, textWidth, messageSize.height});
    y += messageSize.height + kTextBottom;

    // Must agree with the two-action case in displayOrder, which puts the cancel action in slot 0,
    // the left half.
    const bool sideBySide = buttons_.size() == 2;
    for (std::size_t slot = 0; slot < buttons_.size(); ++slot) {
        if (sideBySide) {
            const double half = kCardWidth / 2;
            buttons_[slot]->setFrame({half * static_cast<double>(slot), y, half, kButtonHeight});
            // Slot 0 holds the horizontal line above both buttons, slot 1 the vertical one centred
            // between them: with half = 135 it starts at x = 134.75.
            separators_[slot]->setFrame(slot == 0
                                            ? Rect{0, y - kSeparatorWidth, kCardWidth, kSeparatorWidth}
                                            : Rect{half - kSeparatorWidth / 2, y, kSeparatorWidth, kButtonHeight});
        } else {
            // With y = 95 the buttons start at 95, 139, 183 and so on, each with its line just
            // above it.
            const double top = y + kButtonHeight * static_cast<double>(slot);
            buttons_[slot]->setFrame({0, top, kCardWidth, kButtonHeight});
            separators_[slot]->setFrame({0, top - kSeparatorWidth, kCardWidth, kSeparatorWidth});
        }
    }
    const double buttonsHeight = sideBySide ? kButtonHeight : kButtonHeight * static_cast<double>(buttons_.size());
    const double height = y + buttonsHeight;
    const Rect bounds = root.bounds();
    // Centred in the root's current bounds, so a new layout pass after a size change centres it
    // again.
    card_->setFrame({bounds.midX() - kCardWidth / 2, bounds.midY() - height / 2, kCardWidth, height});
}

void AlertController::applyPresentationState(View& view, bool onScreen)
{
    // Backdrop and card fade as one, since alpha is set on the view that holds both and nothing is
    // moved.
    view.setAlpha(onScreen ? 1 : 0);
}

void AlertController::choose(std::size_t index)
{
    if (chosen_ || index >= actions_.size()) return;
    // Set before dismissing, so a second tap or key press during the fade returns above. It is not
    // reset, so an alert object serves one choice.
    chosen_ = true;
    // Copied out so that the completion does not need this alert, which may be gone by the time it
    // runs.
    auto handler = actions_[index].handler;
    dismiss(Animated::Yes, [handler = std::move(handler)] {
        // An action may have no handler, and calling an empty std::function would throw.
        if (handler) handler();
    });
}

}  // namespace platform
