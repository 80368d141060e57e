/*
 * Places a back button and a title in a header bar, leaving the title's text and the button's
 * action to the screen that uses it.
 */
#include "App/Views/NavHeader.h"

#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;
using platform::scaled;

NavHeader::NavHeader()
{
    backButton->setImage(platform::Image::named("icon_back_left"));
    backButton->imageView().setContentMode(platform::ContentMode::ScaleAspectFill);
    backButton->setAccessibilityIdentifier("backButton");
    titleHeaderLabel->setTextColor(platform::Color::white());
    titleHeaderLabel->setFont(platform::Font::system(20, platform::FontWeight::Bold));
    titleHeaderLabel->setTextAlignment(platform::TextAlignment::Center);
    titleHeaderLabel->setAccessibilityIdentifier("titleHeaderLabel");
    addSubview(backButton);
    addSubview(titleHeaderLabel);

    // The title is centred on the whole bar, not on the space beside the button. It starts at half
    // the width less 100 and the button ends at 20 + 40 = 60, so the two stay apart from a width
    // of 320 upwards, before scaling. The bar's own height is left to its owner.
    Constraint::activate({
        backButton->centerYAnchor().equalTo(centerYAnchor()),
        backButton->leadingAnchor().equalTo(leadingAnchor(), scaled(20)),
        backButton->widthAnchor().equalToConstant(scaled(40)),
        backButton->heightAnchor().equalToConstant(scaled(40)),
        titleHeaderLabel->centerXAnchor().equalTo(centerXAnchor()),
        titleHeaderLabel->centerYAnchor().equalTo(centerYAnchor()),
        titleHeaderLabel->widthAnchor().equalToConstant(scaled(200)),
        titleHeaderLabel->heightAnchor().equalToConstant(scaled(40)),
    });
}
