/*
 * Stacks a button over a gradient view so that only a thin edge of the gradient shows. The
 * constructor sets up and places both, and the first layout pass puts the rainbow into the lower
 * one; later passes find it there and do nothing.
 */
#include "App/Views/SelectLogoButton.h"

#include "App/Views/RainbowGradient.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Color;
using platform::Constraint;
using platform::scaled;

namespace {
const Color kButtonColor = Color::hex(0x212122);
}  // namespace

SelectLogoButton::SelectLogoButton()
{
    setBackgroundColor(Color::white());
    setCornerRadius(scaled(15));
    gradientView->setCornerRadius(scaled(15));
    gradientView->setClipsToBounds(true);
    // Touches are meant for the button alone, so the strip of gradient around it does not take
    // them.
    gradientView->setUserInteractionEnabled(false);
    gradientView->setAccessibilityIdentifier("gradientView");

    button->setTitle("Select");
    button->setTitleColor(Color::white());
    button->setTitleFont(platform::Font::system(16, platform::FontWeight::Bold));
    button->setImage(platform::Image::named("icon_check_logo"));
    button->setImageEdgeInsets({0, -10, 0, 0});
    button->setBackgroundColor(kButtonColor);
    // The outer radius of 15 less the inset of 1, which keeps the frame equally wide round the
    // corners.
    button->setCornerRadius(scaled(14));
    button->setClipsToBounds(false);
    button->setAccessibilityIdentifier("selectButton");

    addSubview(gradientView);
    addSubview(button);
    Constraint::activate({
        gradientView->topAnchor().equalTo(topAnchor()),
        gradientView->bottomAnchor().equalTo(bottomAnchor()),
        gradientView->leadingAnchor().equalTo(leadingAnchor()),
        gradientView->trailingAnchor().equalTo(trailingAnchor()),
        button->topAnchor().equalTo(topAnchor(), scaled(1)),
        button->bottomAnchor().equalTo(bottomAnchor(), -scaled(1)),
        button->leadingAnchor().equalTo(leadingAnchor(), scaled(1)),
        button->trailingAnchor().equalTo(trailingAnchor(), -scaled(1)),
    });
}

// The test counts any gradient layer, so one put into gradientView beforehand would keep the
// rainbow out.
void SelectLogoButton::layoutSubviews()
{
    // The gradient is laid out in the unit square of the view, so it follows every
    // bounds change by itself; it is only put in once.
    if (gradientView->gradientLayers().empty()) RainbowGradient::apply(*gradientView, {0.5, 0}, {0.5, 1});
}
