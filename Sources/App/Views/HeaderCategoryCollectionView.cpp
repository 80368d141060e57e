/*
 * Stacks two left-aligned labels from the top of a pack grid's header; only the lower one has its
 * text set here.
 */
#include "App/Views/HeaderCategoryCollectionView.h"

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Constraint;
using platform::scaled;

HeaderCategoryCollectionView::HeaderCategoryCollectionView()
{
    nameAppLabel->setAccessibilityIdentifier("nameAppLabel");
    nameAppLabel->setTextColor(platform::Color::white());
    nameAppLabel->setFont(platform::Font::system(20, platform::FontWeight::Bold));

    textLabel->setAccessibilityIdentifier("textLabel");
    // No colours are set, so the defaults of `CustomLabel` apply: black letters with a white
    // outline 2 wide.
    textLabel->setFont(platform::Font::system(36, platform::FontWeight::Heavy));
    textLabel->setText("Select packs");

    addSubview(nameAppLabel);
    addSubview(textLabel);
    // The labels end at 16 + 24 + 5 + 43 = 88 before scaling. Nothing is pinned to the header's
    // bottom, so its height has to come from outside and should allow for that sum.
    Constraint::activate({
        nameAppLabel->topAnchor().equalTo(topAnchor(), scaled(16)),
        nameAppLabel->leadingAnchor().equalTo(leadingAnchor()),
        nameAppLabel->heightAnchor().equalToConstant(scaled(24)),
        textLabel->topAnchor().equalTo(nameAppLabel->bottomAnchor(), scaled(5)),
        textLabel->leadingAnchor().equalTo(leadingAnchor()),
        textLabel->heightAnchor().equalToConstant(scaled(43)),
    });
}
