#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Core/View.h"

// The icon chooser's "Select" button: a white container (corner radius s(15)) holding
// the rainbow gradient (top centre to bottom centre, covering it at every size) and,
// inset s(1) so the gradient shows as a thin frame, a dark button (#212122, corner
// radius s(14)) titled "Select" in white system font 16 bold beside "icon_check_logo".
class SelectLogoButton : public platform::View {
public:
    SelectLogoButton();

    [[nodiscard]] std::string typeName() const override { return "SelectLogoButton"; }

    void layoutSubviews() override;

    const std::shared_ptr<platform::View> gradientView = std::make_shared<platform::View>();
    const std::shared_ptr<platform::Button> button = std::make_shared<platform::Button>();
};
