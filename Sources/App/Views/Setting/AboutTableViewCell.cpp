/*
 * Puts an item view into a table cell and copies the cell's icon and text fields into it during
 * layout.
 */
#include "App/Views/Setting/AboutTableViewCell.h"

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;
using platform::scaled;

namespace {
const platform::Color kContentColor = platform::Color::hex(0x1C1C1C);
}  // namespace

AboutTableViewCell::AboutTableViewCell()
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    content.setBackgroundColor(kContentColor);
    itemView->setAccessibilityIdentifier("itemView");
    content.addSubview(itemView);
    Constraint::activate({
        itemView->topAnchor().equalTo(content.topAnchor()),
        itemView->bottomAnchor().equalTo(content.bottomAnchor()),
        itemView->leadingAnchor().equalTo(content.leadingAnchor(), scaled(16)),
        itemView->trailingAnchor().equalTo(content.trailingAnchor(), -scaled(16)),
    });
}

// The fields are plain strings, so setting them changes nothing on screen until a layout pass
// runs.
void AboutTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // Layout can run many times for one row, so the image is set again only when its name differs.
    if (itemView->iconImage->image().name() != icon) itemView->iconImage->setImageNamed(icon);
    itemView->textLabel->setText(text);
}
