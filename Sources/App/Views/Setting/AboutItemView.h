#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

// The content of an "APP" or "ABOUT" row: an icon at the leading edge (s(20) square,
// aspect fill, vertically centred) and, s(12) after it, the row's white text (system
// font 15 medium, s(18) high) to the trailing edge.
class AboutItemView : public platform::View {
public:
    AboutItemView();

    [[nodiscard]] std::string typeName() const override { return "AboutItemView"; }

    const std::shared_ptr<platform::ImageView> iconImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::Label> textLabel = std::make_shared<platform::Label>();
};
