#pragma once

#include <string>

#include "Platform/UI/Lists/ReusableView.h"

namespace platform {

// A collection's supplementary view (its section headers); see ReusableView.
class CollectionReusableView : public ReusableView {
public:
    [[nodiscard]] std::string typeName() const override { return "CollectionReusableView"; }
};

}  // namespace platform
