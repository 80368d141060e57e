#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

// A screen's header: a back button at the leading edge ("icon_back_left", s(40) square,
// s(20) in, vertically centred) and a centred white title (system font 20 bold, s(200)
// by s(40)). The screen binds the button's taps.
class NavHeader : public platform::View {
public:
    NavHeader();

    [[nodiscard]] std::string typeName() const override { return "NavHeader"; }

    const std::shared_ptr<platform::Button> backButton = std::make_shared<platform::Button>();
    const std::shared_ptr<platform::Label> titleHeaderLabel = std::make_shared<platform::Label>();
};
