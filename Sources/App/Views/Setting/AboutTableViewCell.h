#pragma once

#include <memory>
#include <string>

#include "App/Views/Setting/AboutItemView.h"
#include "Platform/UI/Lists/TableViewCell.h"

// A row of the settings screen's "APP" and "ABOUT" groups: its item view fills the row's
// height, s(16) in from both sides, on #1C1C1C. At each layout pass it shows the image
// named `icon` and the text `text`.
class AboutTableViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AboutTableViewCell";

    AboutTableViewCell();

    [[nodiscard]] std::string typeName() const override { return "AboutTableViewCell"; }

    void layoutSubviews() override;

    std::string icon;
    std::string text;
    const std::shared_ptr<AboutItemView> itemView = std::make_shared<AboutItemView>();
};
