#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

// The in-game rating popup: a white card (corner radius 25 scaled, clipped) with, top to
// bottom, "Help Us Grow", the "rating_stars" picture, a two-line plea, the purple
// "OK, sure" button and an underlined "No, thanks". Its height follows from its
// contents; the hosting screen gives it its width and position and binds the buttons.
class RatingView : public platform::View {
public:
    RatingView();

    [[nodiscard]] std::string typeName() const override { return "RatingView"; }

    const std::shared_ptr<platform::ImageView>& iconImageView();
    const std::shared_ptr<platform::Label>& thankLabel();
    const std::shared_ptr<platform::Label>& desLabel();
    const std::shared_ptr<platform::Button>& confirmButton();
    const std::shared_ptr<platform::Button>& nothanksButton();

private:
    std::shared_ptr<platform::ImageView> iconImageView_;
    std::shared_ptr<platform::Label> thankLabel_;
    std::shared_ptr<platform::Label> desLabel_;
    std::shared_ptr<platform::Button> confirmButton_;
    std::shared_ptr<platform::Button> nothanksButton_;
};
