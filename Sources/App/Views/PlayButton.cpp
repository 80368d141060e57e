/*
 * Draws the play button as a dark box inside a thin rim, with a title, a totals line and an icon.
 * The constructor stacks the layers and starts in the state without a selection; showEnabled and
 * showDisabled then switch rim, icon and totals together. Both end in updateAccessibilityLabel,
 * which builds the spoken name from the visible texts. layoutSubviews rebuilds the rim's gradient
 * whenever the view is laid out.
 */
#include "App/Views/PlayButton.h"

#include "App/Views/RainbowGradient.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Color;
using platform::Constraint;
using platform::scaled;

namespace {
const Color kContainerColor = Color::hex(0x111111);
const Color kTotalsColor = Color::white().withAlpha(0.5);
constexpr double kContainerRadius = 14;
// Has the same form as the text showEnabled builds, so a change of wording belongs in both places.
constexpr const char* kNoSelection = "0 topics, 0 cards";
}  // namespace

PlayButton::PlayButton()
{
    setAccessibilityIdentifier("playButton");
    button->setAccessibilityIdentifier("button");
    gradientView->setAccessibilityIdentifier("gradientView");
    containerView->setAccessibilityIdentifier("containerView");
    playNowLabel->setAccessibilityIdentifier("playNowLabel");
    numberTopicLabel->setAccessibilityIdentifier("numberTopicLabel");
    iconPlayimage->setAccessibilityIdentifier("iconPlayimage");

    // The rim's colour while the gradient is hidden: the box covers all but the outer 2 points of
    // this background.
    setBackgroundColor(Color::white());
    setCornerRadius(scaled(15));
    setZPosition(1);
    containerView->setZPosition(0);

    gradientView->setCornerRadius(scaled(15));
    // The gradient layer is a plain rectangle; clipping gives it the rounded corners of the view.
    gradientView->setClipsToBounds(true);
    gradientView->setHidden(true);

    containerView->setBackgroundColor(kContainerColor);
    containerView->setCornerRadius(kContainerRadius);
    containerView->setUserInteractionEnabled(true);

    playNowLabel->setText("Play Now");
    // Read as part of the button's name, not on their own.
    playNowLabel->setAccessibilityElementsHidden(true);
    numberTopicLabel->setAccessibilityElementsHidden(true);
    playNowLabel->setTextColor(Color::white());
    playNowLabel->setFont(platform::Font::system(24, platform::FontWeight::Bold));

    numberTopicLabel->setText(kNoSelection);
    numberTopicLabel->setTextColor(kTotalsColor);
    numberTopicLabel->setFont(platform::Font::system(14, platform::FontWeight::Medium));

    iconPlayimage->setImageNamed("icon_play_unable");
    iconPlayimage->setContentMode(platform::ContentMode::ScaleAspectFit);

    // The gradient goes in before the box so that it lies beneath it and shows only around the
    // edge.
    addSubview(gradientView);
    addSubview(containerView);
    containerView->addSubview(playNowLabel);
    containerView->addSubview(numberTopicLabel);
    containerView->addSubview(iconPlayimage);
    // Added last and stretched over the whole box, so a tap on the texts or the icon lands on the
    // button.
    containerView->addSubview(button);

    const auto& box = containerView;
    // In a view 76 high at a scale of 1, the box is 76 - 4 = 72 high. The title takes 9 to 38 and
    // the totals 46 to 63, which leaves 8 between them; a lower view squeezes that gap first.
    Constraint::activate({
        gradientView->topAnchor().equalTo(topAnchor()),
        gradientView->leadingAnchor().equalTo(leadingAnchor()),
        gradientView->trailingAnchor().equalTo(trailingAnchor()),
        gradientView->bottomAnchor().equalTo(bottomAnchor()),

        box->topAnchor().equalTo(topAnchor(), scaled(2)),
        box->leadingAnchor().equalTo(leadingAnchor(), scaled(2)),
        box->trailingAnchor().equalTo(trailingAnchor(), -scaled(2)),
        box->bottomAnchor().equalTo(bottomAnchor(), -scaled(2)),

        playNowLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(20)),
        playNowLabel->trailingAnchor().equalTo(iconPlayimage->leadingAnchor()),
        playNowLabel->topAnchor().equalTo(box->topAnchor(), scaled(9)),
        playNowLabel->heightAnchor().equalToConstant(scaled(29)),

        numberTopicLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(20)),
        numberTopicLabel->trailingAnchor().equalTo(iconPlayimage->leadingAnchor()),
        numberTopicLabel->bottomAnchor().equalTo(box->bottomAnchor(), -scaled(9)),
        numberTopicLabel->heightAnchor().equalToConstant(scaled(17)),

        iconPlayimage->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(20)),
        iconPlayimage->centerYAnchor().equalTo(box->centerYAnchor()),
        iconPlayimage->widthAnchor().equalToConstant(scaled(30)),
        iconPlayimage->heightAnchor().equalToConstant(scaled(30)),

        button->topAnchor().equalTo(box->topAnchor()),
        button->leadingAnchor().equalTo(box->leadingAnchor()),
        button->trailingAnchor().equalTo(box->trailingAnchor()),
        button->bottomAnchor().equalTo(box->bottomAnchor()),
    });
    // Has to follow the setting of both texts, as the name is put together from them.
    updateAccessibilityLabel();
}

void PlayButton::showEnabled(int topics, int cards)
{
    gradientView->setHidden(false);
    iconPlayimage->setImageNamed("icon_play_enable");
    numberTopicLabel->setText(std::to_string(topics) + " topics, " + std::to_string(cards) + " cards");
    updateAccessibilityLabel();
}

// Changes the look alone: the button keeps sending taps, and the receiver decides what an empty
// selection means.
void PlayButton::showDisabled()
{
    gradientView->setHidden(true);
    iconPlayimage->setImageNamed("icon_play_unable");
    numberTopicLabel->setText(kNoSelection);
    updateAccessibilityLabel();
}

// Call it after every change of either label, since the name is a copy of their texts. Two topics
// with 55 cards read as "Play Now, 2 topics, 55 cards".
void PlayButton::updateAccessibilityLabel()
{
    button->setAccessibilityLabel(playNowLabel->text() + ", " + numberTopicLabel->text());
}

void PlayButton::layoutSubviews()
{
    View::layoutSubviews();
    // One layer over the current bounds: adding one per pass would pile up layers (and
    // drawing time) for as long as the screen lives, without changing what shows.
    gradientView->removeAllGradientLayers();
    // Both points have the same height, 0.5, so the colours change from side to side and not from
    // top to bottom.
    auto layer = RainbowGradient::layer({1, 0.5}, {0, 0.5});
    // The layer gets its size here, during layout, because the constructor runs before the view
    // has its final bounds.
    layer.frame = gradientView->bounds();
    gradientView->insertGradientLayer(std::move(layer));
}
