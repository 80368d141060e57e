#pragma once

#include <memory>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

// The floating button of a pack selection screen: "Play Now" over the running totals of
// the selection, with a white border while nothing is selected and a rainbow border
// otherwise. A plain view; taps arrive through `button`, which covers the whole body
// and stays tappable in both looks.
class PlayButton : public platform::View {
public:
    PlayButton();

    [[nodiscard]] std::string typeName() const override { return "PlayButton"; }

    // Shows the enabled look with "t topics, c cards" (no singular forms).
    void showEnabled(int topics, int cards);
    // Shows the disabled look with "0 topics, 0 cards".
    void showDisabled();

    void layoutSubviews() override;

    const std::shared_ptr<platform::Button> button = std::make_shared<platform::Button>();
    const std::shared_ptr<platform::View> gradientView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::View> containerView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::Label> playNowLabel = std::make_shared<platform::Label>();
    const std::shared_ptr<platform::Label> numberTopicLabel = std::make_shared<platform::Label>();
    const std::shared_ptr<platform::ImageView> iconPlayimage = std::make_shared<platform::ImageView>();

private:
    // The button's spoken name: "Play Now" and the totals.
    void updateAccessibilityLabel();
};
