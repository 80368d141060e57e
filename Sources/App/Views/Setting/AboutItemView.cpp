/*
 * Builds the icon and text of a settings row in the constructor, leaving the content of both for
 * the owner to fill.
 */
#include "App/Views/Setting/AboutItemView.h"

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;
using platform::scaled;

AboutItemView::AboutItemView()
{
    iconImage->setContentMode(platform::ContentMode::ScaleAspectFill);
    iconImage->setAccessibilityIdentifier("iconImage");
    textLabel->setTextColor(platform::Color::white());
    textLabel->setFont(platform::Font::system(15, platform::FontWeight::Medium));
    textLabel->setAccessibilityIdentifier("textLabel");
    addSubview(iconImage);
    addSubview(textLabel);
    // The text starts 20 + 12 = 32 scaled units from the leading edge. Both children are centred
    // vertically and tied to neither the top nor the bottom, so the row has to supply the height.
    Constraint::activate({
        iconImage->centerYAnchor().equalTo(centerYAnchor()),
        iconImage->leadingAnchor().equalTo(leadingAnchor()),
        iconImage->widthAnchor().equalToConstant(scaled(20)),
        iconImage->heightAnchor().equalToConstant(scaled(20)),
        textLabel->centerYAnchor().equalTo(centerYAnchor()),
        textLabel->leadingAnchor().equalTo(iconImage->trailingAnchor(), scaled(12)),
        textLabel->trailingAnchor().equalTo(trailingAnchor()),
        textLabel->heightAnchor().equalToConstant(scaled(18)),
    });
}
