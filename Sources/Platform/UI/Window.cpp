#include "Platform/UI/Window.h"

#include <algorithm>

#include "Platform/UI/ConstraintLayoutEngine.h"

namespace platform {

namespace {
std::vector<Window*>& allWindows()
{
    static std::vector<Window*> windows;
    return windows;
}
Window*& keyWindowSlot()
{
    static Window* key = nullptr;
    return key;
}

void layoutSubtree(View& view)
{
    if (view.needsLayout()) {
        view.markLaidOut();
        view.layoutSubviews();
    }
    for (const auto& child : std::vector<std::shared_ptr<View>>(view.subviews())) layoutSubtree(*child);
}
}  // namespace

Window::Window() : layoutEngine_(std::make_unique<ConstraintLayoutEngine>())
{
    allWindows().push_back(this);
}

Window::~Window()
{
    std::erase(allWindows(), this);
    if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
}

void Window::makeKeyAndVisible()
{
    keyWindowSlot() = this;
    setHidden(false);
    requestDisplay();
}

bool Window::isKeyWindow() const { return keyWindowSlot() == this; }

Window* Window::keyWindow() { return keyWindowSlot(); }

const std::vector<Window*>& Window::windows() { return allWindows(); }

void Window::requestDisplay()
{
    if (onNeedsDisplay) onNeedsDisplay();
}

void Window::setNeedsLayoutPass()
{
    needsLayoutPass_ = true;
    requestDisplay();
}

void Window::layoutIfNeeded()
{
    if (inLayoutPass_) return;
    inLayoutPass_ = true;
    // A layoutSubviews may change constraints or frames again; settle within a few rounds.
    for (int round = 0; round < 8 && needsLayoutPass_; ++round) {
        needsLayoutPass_ = false;
        if (layoutEngine_) layoutEngine_->layout(*this);
        layoutSubtree(*this);
    }
    inLayoutPass_ = false;
}

}  // namespace platform
