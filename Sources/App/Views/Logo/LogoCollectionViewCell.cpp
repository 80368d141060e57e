/*
 * Shows one icon preview across the whole tile and marks selection by changing nothing but the
 * width of the image's border.
 */
#include "App/Views/Logo/LogoCollectionViewCell.h"

#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;

namespace {
const platform::Color kSelectedBorderColor = platform::Color::hex(0x572CCC);
constexpr double kCornerRadius = 15;
}  // namespace

LogoCollectionViewCell::LogoCollectionViewCell()
{
    auto& content = contentView();
    logoImage->setContentMode(platform::ContentMode::ScaleAspectFill);
    logoImage->setCornerRadius(kCornerRadius);
    logoImage->setClipsToBounds(true);
    // The colour is set once and stays invisible while the width is 0, so later changes need only
    // touch the width.
    logoImage->setBorderColor(kSelectedBorderColor);
    logoImage->setBorderWidth(0);
    logoImage->setAccessibilityIdentifier("logoImage");
    content.addSubview(logoImage);
    Constraint::activate({
        logoImage->topAnchor().equalTo(content.topAnchor()),
        logoImage->bottomAnchor().equalTo(content.bottomAnchor()),
        logoImage->leadingAnchor().equalTo(content.leadingAnchor()),
        logoImage->trailingAnchor().equalTo(content.trailingAnchor()),
    });
}

// Sets the width for both states, so a tile that loses its selection also loses its frame.
void LogoCollectionViewCell::selectionStateDidChange()
{
    logoImage->setBorderWidth(isSelected() ? kSelectedBorderWidth : 0);
}
