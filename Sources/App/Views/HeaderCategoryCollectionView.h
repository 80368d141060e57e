#pragma once

#include <memory>

#include "App/Views/CustomLabel.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Lists/CollectionReusableView.h"

// The header of a pack grid: the mode name (set by the screen) over the outlined words
// "Select packs".
class HeaderCategoryCollectionView : public platform::CollectionReusableView {
public:
    HeaderCategoryCollectionView();

    [[nodiscard]] std::string typeName() const override { return "HeaderCategoryCollectionView"; }

    const std::shared_ptr<CustomLabel> textLabel = std::make_shared<CustomLabel>();
    const std::shared_ptr<platform::Label> nameAppLabel = std::make_shared<platform::Label>();
};
