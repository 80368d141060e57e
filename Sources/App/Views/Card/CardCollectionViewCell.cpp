/*
 * Draws one playing card with a rainbow rim and can keep its text unreadable until the card's
 * turn. The rim is no stroke: a gradient view fills the cell and a slightly smaller dark card lies
 * on top, leaving only the edge visible. `configure` hides text by painting it in the card's own
 * colour, and `showText` reveals it by changing the colour alone. Frames are computed by hand in
 * `layoutContent`, so new text has to request a layout pass.
 */
#include "App/Views/Card/CardCollectionViewCell.h"

#include <algorithm>

#include "App/Views/RainbowGradient.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"

using platform::Color;
using platform::Rect;
using platform::scaled;

namespace {
// Also the colour of hidden text, so changing it moves the background and the hidden text
// together.
const Color kCardColor = Color::hex(0x111111);
const Color kReadableTextColor = Color::white();
constexpr double kCellCornerRadius = 30;
// The outer radius less the rim, 30 - 4 = 26, which keeps the two curves parallel where the scale
// is 1.
constexpr double kContainerCornerRadius = 26;
constexpr double kBorderWidth = 4;         // scaled
constexpr double kFireIconSide = 120;      // scaled
constexpr double kTextTop = 30;            // scaled
constexpr double kTextLeading = 16;        // scaled
constexpr double kTextWidth = 290;         // scaled
constexpr double kTextBottomMinimum = 20;  // scaled
constexpr int kTextMaximumLines = 8;
// The last cards of the list are readable from the start, without a call to `showText`.
constexpr int kReadableCardsAtTheEnd = 4;
}  // namespace

CardCollectionViewCell::CardCollectionViewCell()
{
    auto& content = contentView();
    content.setClipsToBounds(true);
    content.setCornerRadius(kCellCornerRadius);
    content.setBackgroundColor(Color::white());
    // Order matters: the gradient goes in first so that the card covers its middle, and the flame
    // goes in before the label so that the text is drawn over it.
    content.addSubview(gradientView());
    content.addSubview(containerView());
    containerView()->addSubview(iconFireImage());
    containerView()->addSubview(textLabel());
}

const std::shared_ptr<platform::View>& CardCollectionViewCell::gradientView()
{
    if (!gradientView_) {
        gradientView_ = std::make_shared<platform::View>();
        gradientView_->setClipsToBounds(true);
        gradientView_->setCornerRadius(kCellCornerRadius);
        gradientView_->setUserInteractionEnabled(false);
    }
    return gradientView_;
}

const std::shared_ptr<platform::View>& CardCollectionViewCell::containerView()
{
    if (!containerView_) {
        containerView_ = std::make_shared<platform::View>();
        containerView_->setBackgroundColor(kCardColor);
        containerView_->setCornerRadius(kContainerCornerRadius);
        containerView_->setUserInteractionEnabled(false);
    }
    return containerView_;
}

const std::shared_ptr<platform::Label>& CardCollectionViewCell::textLabel()
{
    if (!textLabel_) {
        textLabel_ = std::make_shared<platform::Label>();
        textLabel_->setTextColor(kReadableTextColor);
        textLabel_->setNumberOfLines(kTextMaximumLines);
        textLabel_->setFont(platform::Font::system(28, platform::FontWeight::Bold));
        textLabel_->setAccessibilityIdentifier("textLabel");
    }
    return textLabel_;
}

const std::shared_ptr<platform::ImageView>& CardCollectionViewCell::iconFireImage()
{
    if (!iconFireImage_) {
        iconFireImage_ = std::make_shared<platform::ImageView>();
        iconFireImage_->setImageNamed("icon_card_fire");
        iconFireImage_->setContentMode(platform::ContentMode::ScaleAspectFit);
        iconFireImage_->setAccessibilityIdentifier("iconFireImage");
    }
    return iconFireImage_;
}

std::string CardCollectionViewCell::displayText(const std::string& text)
{
    return platform::UnicodeText::lowercasingFirstCharacter(text);
}

void CardCollectionViewCell::configure(const std::string& card, int index, int numberCard)
{
    textLabel()->setText(displayText(card));
    // With 10 cards, indexes 0 to 5 are hidden and 6 to 9 are readable. With four cards or fewer
    // the limit is zero or below, so each card is readable.
    textLabel()->setTextColor(index < numberCard - kReadableCardsAtTheEnd ? kCardColor : kReadableTextColor);
    // The label's height depends on its text, so the frame from the previous card may not fit.
    setNeedsLayout();
}

void CardCollectionViewCell::showText()
{
    textLabel()->setTextColor(kReadableTextColor);
}

void CardCollectionViewCell::prepareForReuse()
{
    // Collected first and removed afterwards, because removing a recognizer inside the loop could
    // invalidate the list being walked. Other kinds of recognizer stay on the cell; without this,
    // swipes added for an earlier card would remain on the reused one.
    std::vector<platform::GestureRecognizer*> swipes;
    for (const auto& recognizer : gestureRecognizers()) {
        if (dynamic_cast<platform::SwipeGestureRecognizer*>(recognizer.get())) swipes.push_back(recognizer.get());
    }
    for (auto* swipe : swipes) removeGestureRecognizer(*swipe);
}

void CardCollectionViewCell::layoutContent()
{
    const Rect cell = contentView().bounds();
    gradientView()->setFrame(cell);
    // Layout can run many times for one cell, and without this each pass would stack another
    // gradient on the last.
    gradientView()->removeAllGradientLayers();
    RainbowGradient::apply(*gradientView(), {0.5, 0}, {0.5, 1});

    const double border = scaled(kBorderWidth);
    // Inset by the rim on all four sides; the clamp keeps a cell smaller than two rims from
    // getting a negative size.
    const Rect card{cell.x() + border, cell.y() + border, std::max(0.0, cell.width() - 2 * border),
                    std::max(0.0, cell.height() - 2 * border)};
    containerView()->setFrame(card);

    const double icon = scaled(kFireIconSide);
    // Centred in the card's own coordinates: a card 300 wide with an icon of 120 puts it at x =
    // 90.
    iconFireImage()->setFrame({(card.width() - icon) / 2, (card.height() - icon) / 2, icon, icon});

    const double top = scaled(kTextTop);
    const double width = scaled(kTextWidth);
    // At scale 1 a card 400 high leaves 400 - 30 - 20 = 350 for text. Shorter text keeps its
    // natural height, and longer text is cut to this room so that the bottom margin holds.
    const double room = std::max(0.0, card.height() - top - scaled(kTextBottomMinimum));
    const double height = std::min(textLabel()->sizeThatFits(width).height, room);
    textLabel()->setFrame({scaled(kTextLeading), top, width, height});
}
