#pragma once

#include <nlohmann/json.hpp>

#include "Platform/UI/Core/AccessibilityElement.h"

namespace platform {

// The automation driver's form of what assistive tools see: each element as
// {"role","name","states","children"}, with the role and states by their AT-SPI names.
class AccessibleNode {
public:
    [[nodiscard]] static nlohmann::json describeTree(const AccessibilityElement& element);
};

}  // namespace platform
