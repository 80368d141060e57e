#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Lists/TableViewCell.h"

// A row of the settings screen's "OUR APPS" group, on #1C1C1C: the application's
// picture (s(40) square, s(16) in, aspect fit, corner radius 10) and, s(12) after it, its
// white name (system font 15 medium, s(18) high). At each layout pass it shows the image
// named `icon` and the text `text`.
class OurAppItemViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "OurAppItemViewCell";

    OurAppItemViewCell();

    [[nodiscard]] std::string typeName() const override { return "OurAppItemViewCell"; }

    void layoutSubviews() override;

    std::string icon;
    std::string text;
    const std::shared_ptr<platform::ImageView> iconImage = std::make_shared<platform::ImageView>();
    const std::shared_ptr<platform::Label> nameAppLabel = std::make_shared<platform::Label>();
};
