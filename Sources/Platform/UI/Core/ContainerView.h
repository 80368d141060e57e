#pragma once

#include <functional>

#include "Platform/UI/Core/View.h"

namespace platform {

// A plain view whose owner places the subviews: `onLayoutSubviews` runs in each layout
// pass that lays this view out. Containers (navigation, tabs, alerts) use it for the
// views they own.
class ContainerView : public View {
public:
    [[nodiscard]] std::string typeName() const override { return "View"; }
    void layoutSubviews() override
    {
        if (onLayoutSubviews) onLayoutSubviews(*this);
    }

    std::function<void(ContainerView&)> onLayoutSubviews;
};

}  // namespace platform
