#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/UI/Core/ContextMenuAction.h"
#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Screens/ViewController.h"

namespace platform {

class Button;
class ContainerView;
class Label;

// A context menu: a small dark panel of entries at the place it was opened, presented
// over the window's key screen. A tap on an entry, or Return on the highlighted one
// (Up and Down move the highlight, the first entry is highlighted at the start),
// closes the menu and then runs the entry's handler on the main queue; a tap beside the
// panel or Escape only closes it. To assistive tools the panel is a menu of menu items
// named after their titles.
class ContextMenuController : public ViewController {
public:
    static constexpr double kWidth = 240;
    static constexpr double kRowHeight = 44;

    ContextMenuController(ContextMenuActions actions, Point location);
    ~ContextMenuController() override;

    [[nodiscard]] std::string typeName() const override { return "ContextMenuController"; }

    // Makes `window` show its context menus with this controller (Window::requestContextMenu)
    // and open one on the menu key and Shift+F10.
    static void install(Window& window);

    [[nodiscard]] const ContextMenuActions& actions() const { return actions_; }
    [[nodiscard]] std::optional<std::size_t> highlightedIndex() const { return highlighted_; }

protected:
    void loadView() override;
    [[nodiscard]] Milliseconds presentationDuration() const override { return 0; }

private:
    void layoutPanel(ContainerView& root);
    void highlight(std::size_t index);
    bool moveHighlight(int step);
    void choose(std::optional<std::size_t> index);

    ContextMenuActions actions_;
    Point location_;
    std::shared_ptr<View> panel_;
    std::vector<std::shared_ptr<Button>> rows_;
    std::vector<std::shared_ptr<Label>> shortcuts_;
    std::shared_ptr<Button> backdrop_;
    std::optional<std::size_t> highlighted_;
    bool chosen_ = false;
};

}  // namespace platform
