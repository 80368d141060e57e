#include "App/Views/OnBoarding/OnBoarding1CollectionViewCell.h"

#include "Platform/UI/Core/Screen.h"

using platform::Constraint;
using platform::scaled;

namespace {
// What the pictures that carry words say, for screen readers; the others are decoration.
const std::pair<const char*, const char*> kPictureNames[] = {
    {"onboarding_2", "Zarvish: statements. Tessarin: questions."},
};

std::string pictureName(const std::string& thumb)
{
    for (const auto& [picture, name] : kPictureNames) {
        if (thumb == picture) return name;
    }
    return {};
}
}  // namespace

OnBoarding1CollectionViewCell::OnBoarding1CollectionViewCell()
{
    // Read once, so the distances below stay fixed for the life of the cell.
    const bool tall = platform::Screen::main().isTall();
    setBackgroundColor(platform::Color::clear());
    auto& content = contentView();
    const auto box = content.shared_from_this();

    backgroundImage->setAccessibilityIdentifier("backgroundImage");
    titleLabel->setAccessibilityIdentifier("titleLabel");
    strokeTextLabel->setAccessibilityIdentifier("strokeTextLabel");

    titleLabel->setTextColor(platform::Color::white());
    titleLabel->setFont(platform::Font::system(24, platform::FontWeight::Bold));
    strokeTextLabel->setFont(platform::Font::system(32, platform::FontWeight::Heavy));
    backgroundImage->setContentMode(platform::ContentMode::ScaleAspectFill);

    // The order decides what covers what: the outlined text lies over the picture, the title
    // beneath it wherever they overlap.
    content.addSubview(titleLabel);
    content.addSubview(backgroundImage);
    content.addSubview(strokeTextLabel);

    // Both labels hang from the bottom edge. On a tall screen the title ends 170 + 38 + 5 = 213
    // above it, otherwise 130 + 38 + 5 = 173, before scaling.
    Constraint::activate({
        titleLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(20)),
        titleLabel->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(20)),
        titleLabel->heightAnchor().equalToConstant(scaled(29)),
        titleLabel->bottomAnchor().equalTo(strokeTextLabel->topAnchor(), -scaled(5)),

        strokeTextLabel->leadingAnchor().equalTo(box->leadingAnchor(), scaled(20)),
        strokeTextLabel->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(20)),
        strokeTextLabel->heightAnchor().equalToConstant(scaled(38)),
        strokeTextLabel->bottomAnchor().equalTo(box->bottomAnchor(), -(tall ? scaled(170) : scaled(130))),
    });
    // The picture runs from edge to edge here, while the second set keeps it 20 away from both
    // sides.
    firstLayout_ = {
        backgroundImage->leadingAnchor().equalTo(box->leadingAnchor()),
        backgroundImage->trailingAnchor().equalTo(box->trailingAnchor()),
        backgroundImage->topAnchor().equalTo(box->layoutMarginsGuide().topAnchor(), tall ? scaled(90) : scaled(35)),
        backgroundImage->heightAnchor().equalToConstant(tall ? scaled(500) : scaled(450)),
    };
    secondLayoutConstraints_ = {
        backgroundImage->leadingAnchor().equalTo(box->leadingAnchor(), scaled(20)),
        backgroundImage->trailingAnchor().equalTo(box->trailingAnchor(), -scaled(20)),
        backgroundImage->topAnchor().equalTo(box->layoutMarginsGuide().topAnchor(), tall ? scaled(120) : scaled(40)),
        backgroundImage->heightAnchor().equalToConstant(scaled(414)),
    };
    // Both sets fix the same edges and the height of the picture with different values, so only
    // one may be active at a time.
    Constraint::activate(firstLayout_);
}

void OnBoarding1CollectionViewCell::configure(const OnboardingModel& page)
{
    backgroundImage->setImageNamed(page.thumb);
    const std::string named = pictureName(page.thumb);
    backgroundImage->setAccessibilityRole(named.empty() ? platform::AccessibilityRole::None
                                                        : platform::AccessibilityRole::Image);
    backgroundImage->setAccessibilityLabel(named);
    titleLabel->setText(page.title);
    strokeTextLabel->setText(page.strokeText);
    useSecondLayout(page.isCell2);
}

void OnBoarding1CollectionViewCell::useSecondLayout(bool second)
{
    // Relies on `secondLayout_` matching the set that is active; anything that switches the sets
    // elsewhere has to update it too.
    if (second == secondLayout_) return;
    secondLayout_ = second;
    // The old set is released before the new one takes hold, so the two never compete for the
    // picture.
    Constraint::deactivate(second ? firstLayout_ : secondLayoutConstraints_);
    Constraint::activate(second ? secondLayoutConstraints_ : firstLayout_);
}
