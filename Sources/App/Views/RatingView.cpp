/*
 * Builds the popup in the constructor from children that the accessors create on demand. An
 * accessor fills its member on the first call and returns the same object afterwards, so the
 * hosting screen binds to the very views on display. The constructor makes that first call for all
 * of them, then links them in one vertical chain from the top edge to the bottom edge.
 */
#include "App/Views/RatingView.h"

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"

using platform::Color;
using platform::Constraint;
using platform::Font;
using platform::FontWeight;
using platform::scaled;

namespace {
const Color kTextColor = Color::hex(0x1D1E20);
const Color kConfirmColor = Color::hex(0x8D65FF);
const Color kNoThanksColor = Color::hex(0x949498);
}  // namespace

RatingView::RatingView()
{
    setAccessibilityIdentifier("ratingPopup");
    setBackgroundColor(Color::white());
    setCornerRadius(scaled(25));
    setClipsToBounds(true);

    // The children must be in the view before the constraints below are activated, because those
    // tie them to the view and to one another.
    for (const std::shared_ptr<platform::View>& view : std::initializer_list<std::shared_ptr<platform::View>>{
             thankLabel(), iconImageView(), desLabel(), confirmButton(), nothanksButton()}) {
        addSubview(view);
    }
    // The "No, thanks" button closes the chain at the bottom, which is what gives the card its
    // height: the fixed gaps and heights come to 20 + 20 + 40 + 20 + 20 + 50 + 15 + 18 + 20 = 223
    // before scaling, plus the heights of the two labels.
    Constraint::activate({
        thankLabel()->centerXAnchor().equalTo(centerXAnchor()),
        thankLabel()->topAnchor().equalTo(topAnchor(), scaled(20)),

        iconImageView()->centerXAnchor().equalTo(centerXAnchor()),
        iconImageView()->topAnchor().equalTo(thankLabel()->bottomAnchor(), scaled(20)),
        iconImageView()->widthAnchor().equalToConstant(scaled(190)),
        iconImageView()->heightAnchor().equalToConstant(scaled(40)),

        desLabel()->leadingAnchor().equalTo(leadingAnchor()),
        desLabel()->trailingAnchor().equalTo(trailingAnchor()),
        desLabel()->topAnchor().equalTo(iconImageView()->bottomAnchor(), scaled(20)),

        confirmButton()->leadingAnchor().equalTo(leadingAnchor(), scaled(35)),
        confirmButton()->trailingAnchor().equalTo(trailingAnchor(), -scaled(35)),
        confirmButton()->topAnchor().equalTo(desLabel()->bottomAnchor(), scaled(20)),
        confirmButton()->heightAnchor().equalToConstant(scaled(50)),

        nothanksButton()->centerXAnchor().equalTo(centerXAnchor()),
        nothanksButton()->topAnchor().equalTo(confirmButton()->bottomAnchor(), scaled(15)),
        nothanksButton()->bottomAnchor().equalTo(bottomAnchor(), -scaled(20)),
        nothanksButton()->heightAnchor().equalToConstant(scaled(18)),
    });
}

// The reference returned is to the member itself, so it lasts only as long as this view; copy the
// shared pointer to keep the image longer.
const std::shared_ptr<platform::ImageView>& RatingView::iconImageView()
{
    if (!iconImageView_) {
        iconImageView_ = std::make_shared<platform::ImageView>();
        iconImageView_->setImageNamed("rating_stars");
        iconImageView_->setContentMode(platform::ContentMode::ScaleAspectFit);
        iconImageView_->setAccessibilityIdentifier("iconImageView");
    }
    return iconImageView_;
}

const std::shared_ptr<platform::Label>& RatingView::thankLabel()
{
    if (!thankLabel_) {
        thankLabel_ = std::make_shared<platform::Label>("Help Us Grow");
        thankLabel_->setTextColor(kTextColor);
        thankLabel_->setFont(Font::system(20, FontWeight::Bold));
        thankLabel_->setAccessibilityIdentifier("thankLabel");
    }
    return thankLabel_;
}

const std::shared_ptr<platform::Label>& RatingView::desLabel()
{
    if (!desLabel_) {
        desLabel_ = std::make_shared<platform::Label>("Show your love by giving us\na review on the Appstore");
        desLabel_->setTextColor(kTextColor);
        desLabel_->setFont(Font::system(14, FontWeight::Medium));
        desLabel_->setTextAlignment(platform::TextAlignment::Center);
        // The text holds one line break, so two lines show it whole only while each half fits the
        // width.
        desLabel_->setNumberOfLines(2);
        desLabel_->setAccessibilityIdentifier("desLabel");
    }
    return desLabel_;
}

const std::shared_ptr<platform::Button>& RatingView::confirmButton()
{
    if (!confirmButton_) {
        confirmButton_ = std::make_shared<platform::Button>();
        confirmButton_->setTitle("OK, sure");
        confirmButton_->setTitleColor(Color::white());
        confirmButton_->setTitleFont(Font::system(16, FontWeight::Bold));
        confirmButton_->setBackgroundColor(kConfirmColor);
        // Half of the 50 given to the button's height constraint, so its short ends are half
        // circles.
        confirmButton_->setCornerRadius(scaled(25));
        confirmButton_->setClipsToBounds(true);
        confirmButton_->setAccessibilityIdentifier("confirmButton");
    }
    return confirmButton_;
}

const std::shared_ptr<platform::Button>& RatingView::nothanksButton()
{
    if (!nothanksButton_) {
        nothanksButton_ = std::make_shared<platform::Button>();
        // Font, colour and underline travel with the text here, so the separate title setters used
        // for confirmButton are not needed.
        nothanksButton_->setStyledTitle(
            platform::StyledText{"No, thanks", Font::system(14), kNoThanksColor, /*underline=*/true});
        nothanksButton_->setAccessibilityIdentifier("nothanksButton");
    }
    return nothanksButton_;
}
