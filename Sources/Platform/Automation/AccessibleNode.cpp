/*
 * Turns an accessibility element and its descendants into nested JSON by recursion; an element
 * without children gets an empty array there, not null.
 */
#include "Platform/Automation/AccessibleNode.h"

namespace platform {

nlohmann::json AccessibleNode::describeTree(const AccessibilityElement& element)
{
    nlohmann::json children = nlohmann::json::array();
    for (const auto& child : element.children) children.push_back(describeTree(child));
    return {{"role", element.roleName()},
            {"name", element.name},
            {"states", element.stateNames()},
            {"children", std::move(children)}};
}

}  // namespace platform
