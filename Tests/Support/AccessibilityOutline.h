#pragma once

#include <string>
#include <vector>

#include "Platform/UI/Core/AccessibilityElement.h"

namespace testing_support {

// An accessibility tree as lines `role "name" [states]`, indented two spaces per level,
// so that a test states the whole tree a screen reader meets.
inline void appendOutline(const platform::AccessibilityElement& element, int depth, std::vector<std::string>& lines)
{
    std::string states;
    for (const auto& state : element.stateNames()) states += (states.empty() ? "" : " ") + state;
    lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + element.roleName() + " \"" + element.name +
                    "\" [" + states + "]");
    for (const auto& child : element.children) appendOutline(child, depth + 1, lines);
}

inline std::vector<std::string> outline(const platform::AccessibilityElement& element)
{
    std::vector<std::string> lines;
    appendOutline(element, 0, lines);
    return lines;
}

}  // namespace testing_support
