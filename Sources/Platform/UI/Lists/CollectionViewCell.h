#pragma once

#include <string>

#include "Platform/UI/Lists/ReusableView.h"

namespace platform {

// A cell of a collection view; see ListCell.
class CollectionViewCell : public ListCell {
public:
    [[nodiscard]] std::string typeName() const override { return "CollectionViewCell"; }
};

}  // namespace platform
