/*
 * Builds the consent card in code and turns the first button tap into one answer. viewDidLoad
 * creates the views, wires both buttons to answer() and lays them out; answer() passes the choice
 * to onAnswer. Storing the choice and dismissing the form are left to that callback, which has to
 * be set before a tap for the choice to be heard.
 */
#include "Platform/Ads/ConsentFormViewController.h"

#include "Platform/UI/Layout/Constraint.h"

namespace platform {

namespace {
const Color kDimColor = Color::hex(0x000000, 0.6);
const Color kCardColor = Color::hex(0x111111);
const Color kTextColor = Color::hex(0xFFFFFF);
const Color kSecondaryTextColor = Color::hex(0xC2C0F8);
const Color kConsentColor = Color::hex(0x6D2EF1);
const Color kBorderColor = Color::hex(0xEE30FA);
// Both buttons share this height, and half of it, 24, is their corner radius, which rounds their
// ends fully.
constexpr double kButtonHeight = 48;
}  // namespace

ConsentFormViewController::ConsentFormViewController(ConsentFormContent content) : content_(std::move(content))
{
    // Over-full-screen keeps the presenting screen visible beneath, which the translucent dim
    // colour of the root view relies on.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

void ConsentFormViewController::viewDidLoad()
{
    const auto& root = view();
    root->setBackgroundColor(kDimColor);

    auto card = std::make_shared<View>();
    card->setBackgroundColor(kCardColor);
    card->setCornerRadius(24);
    card->setBorderColor(kBorderColor);
    card->setBorderWidth(2);
    card->setAccessibilityIdentifier("consentFormCard");

    auto title = std::make_shared<Label>(content_.title);
    title->setFont(Font::system(24, FontWeight::Bold));
    title->setTextColor(kTextColor);
    title->setTextAlignment(TextAlignment::Center);
    title->setNumberOfLines(2);
    title->setAccessibilityIdentifier("consentTitleLabel");

    auto message = std::make_shared<Label>(content_.message);
    message->setFont(Font::system(16));
    message->setTextColor(kSecondaryTextColor);
    message->setTextAlignment(TextAlignment::Center);
    message->setNumberOfLines(0);
    message->setAccessibilityIdentifier("consentMessageLabel");

    // The controller's view tree holds the buttons and they hold these handlers, so a strong
    // pointer would form a cycle and the form would never be freed.
    const std::weak_ptr<ConsentFormViewController> weak =
        std::static_pointer_cast<ConsentFormViewController>(shared_from_this());
    auto consent = std::make_shared<Button>();
    consent->setTitle("Consent");
    consent->setTitleColor(kTextColor);
    consent->setTitleFont(Font::system(17, FontWeight::Bold));
    consent->setBackgroundColor(kConsentColor);
    consent->setCornerRadius(kButtonHeight / 2);
    consent->setAccessibilityIdentifier("consentButton");
    consent->onTouchUpInside = [weak] {
        if (auto self = weak.lock()) self->answer(ConsentAnswer::Consent);
    };

    auto doNotConsent = std::make_shared<Button>();
    doNotConsent->setTitle("Do not consent");
    doNotConsent->setTitleColor(kTextColor);
    doNotConsent->setTitleFont(Font::system(17, FontWeight::Semibold));
    doNotConsent->setBorderColor(kTextColor);
    doNotConsent->setBorderWidth(1.5);
    doNotConsent->setCornerRadius(kButtonHeight / 2);
    doNotConsent->setAccessibilityIdentifier("doNotConsentButton");
    doNotConsent->onTouchUpInside = [weak] {
        if (auto self = weak.lock()) self->answer(ConsentAnswer::DoNotConsent);
    };

    // Views join the tree before the constraints are activated, because constraints between views
    // need a common ancestor.
    root->addSubview(card);
    for (const auto& child : std::vector<std::shared_ptr<View>>{title, message, consent, doNotConsent}) {
        card->addSubview(child);
    }
    // The card is centred and has no height of its own: the unbroken chain from its top through
    // the labels and buttons to its bottom sets it. Gaps and buttons add up to 28 + 14 + 24 + 48 +
    // 12 + 48 + 24 = 198 points, plus the heights of the two labels. Dropping one vertical link
    // would leave the height undetermined. Across, a root 390 points wide gives a card of 342 and
    // contents of 302.
    Constraint::activate({
        card->centerYAnchor().equalTo(root->centerYAnchor()),
        card->leadingAnchor().equalTo(root->leadingAnchor(), 24),
        card->trailingAnchor().equalTo(root->trailingAnchor(), -24),
        title->topAnchor().equalTo(card->topAnchor(), 28),
        title->leadingAnchor().equalTo(card->leadingAnchor(), 20),
        title->trailingAnchor().equalTo(card->trailingAnchor(), -20),
        message->topAnchor().equalTo(title->bottomAnchor(), 14),
        message->leadingAnchor().equalTo(card->leadingAnchor(), 20),
        message->trailingAnchor().equalTo(card->trailingAnchor(), -20),
        consent->topAnchor().equalTo(message->bottomAnchor(), 24),
        consent->leadingAnchor().equalTo(card->leadingAnchor(), 20),
        consent->trailingAnchor().equalTo(card->trailingAnchor(), -20),
        consent->heightAnchor().equalToConstant(kButtonHeight),
        doNotConsent->topAnchor().equalTo(consent->bottomAnchor(), 12),
        doNotConsent->leadingAnchor().equalTo(card->leadingAnchor(), 20),
        doNotConsent->trailingAnchor().equalTo(card->trailingAnchor(), -20),
        doNotConsent->heightAnchor().equalToConstant(kButtonHeight),
        doNotConsent->bottomAnchor().equalTo(card->bottomAnchor(), -24),
    });
}

void ConsentFormViewController::answer(ConsentAnswer answer)
{
    // The buttons stay tappable while the form is animating away, so the flag is set before the
    // callback runs and later taps are ignored. It is never cleared: asking again takes a new
    // form.
    if (answered_) return;
    answered_ = true;
    if (onAnswer) onAnswer(answer);
}

}  // namespace platform
