/*
 * Builds a table row from a picture and a name placed directly in the cell's content view, then
 * fills them from the icon and text fields during layout.
 */
#include "App/Views/Setting/OurAppItemViewCell.h"

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;
using platform::scaled;

namespace {
const platform::Color kContentColor = platform::Color::hex(0x1C1C1C);
// Used without scaled(), unlike the lengths in the constraints, so the rounding stays at 10 while
// the picture's size follows the scale.
constexpr double kIconCornerRadius = 10;
}  // namespace

OurAppItemViewCell::OurAppItemViewCell()
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    content.setBackgroundColor(kContentColor);
    iconImage->setContentMode(platform::ContentMode::ScaleAspectFit);
    iconImage->setCornerRadius(kIconCornerRadius);
    iconImage->setClipsToBounds(true);
    iconImage->setAccessibilityIdentifier("iconImage");
    nameAppLabel->setTextColor(platform::Color::white());
    nameAppLabel->setFont(platform::Font::system(15, platform::FontWeight::Medium));
    nameAppLabel->setAccessibilityIdentifier("nameAppLabel");
    content.addSubview(iconImage);
    content.addSubview(nameAppLabel);
    // The name starts 16 + 40 + 12 = 68 scaled units in and runs to the trailing edge with no
    // margin.
    Constraint::activate({
        iconImage->centerYAnchor().equalTo(content.centerYAnchor()),
        iconImage->leadingAnchor().equalTo(content.leadingAnchor(), scaled(16)),
        iconImage->widthAnchor().equalToConstant(scaled(40)),
        iconImage->heightAnchor().equalToConstant(scaled(40)),
        nameAppLabel->centerYAnchor().equalTo(content.centerYAnchor()),
        nameAppLabel->leadingAnchor().equalTo(iconImage->trailingAnchor(), scaled(12)),
        nameAppLabel->trailingAnchor().equalTo(content.trailingAnchor()),
        nameAppLabel->heightAnchor().equalToConstant(scaled(18)),
    });
}

void OurAppItemViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // A reused cell may still hold another row's picture, so the names are compared and the image
    // replaced only if they differ; the text is simply set each time.
    if (iconImage->image().name() != icon) iconImage->setImageNamed(icon);
    nameAppLabel->setText(text);
}
