#pragma once

#include <memory>
#include <string>

#include "App/Bases/BaseCollectionViewCell.h"
#include "Platform/UI/Controls/ImageView.h"

// One tile of the icon chooser: the icon's preview fills the tile (aspect fill, corner
// radius 15, clipped), framed 4 points wide in #572CCC while the tile is selected.
class LogoCollectionViewCell : public BaseCollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LogoCollectionViewCell";
    static constexpr double kSelectedBorderWidth = 4;

    LogoCollectionViewCell();

    [[nodiscard]] std::string typeName() const override { return "LogoCollectionViewCell"; }

    const std::shared_ptr<platform::ImageView> logoImage = std::make_shared<platform::ImageView>();

protected:
    void selectionStateDidChange() override;
};
