#include "Platform/UI/Screens/ContextMenuController.h"

#include <algorithm>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
const Color kPanelColor = Color::hex(0x2C2C2E);
const Color kHighlightColor = Color::hex(0x0A84FF);
const Color kTextColor = Color::white();
const Color kShortcutColor = Color::white().withAlpha(0.55);
constexpr double kCornerRadius = 10;
constexpr double kTextInset = 16;
constexpr double kEdgeMargin = 8;

std::string shortcutText(const KeyPress& press)
{
    std::string text;
    const auto held = [&](KeyModifiers modifier) {
        return (static_cast<unsigned>(press.modifiers) & static_cast<unsigned>(modifier)) != 0;
    };
    if (held(KeyModifiers::Control)) text += "Ctrl+";
    if (held(KeyModifiers::Alt)) text += "Alt+";
    if (held(KeyModifiers::Shift)) text += "Shift+";
    return text + keyName(press.key);
}
}  // namespace

ContextMenuController::ContextMenuController(ContextMenuActions actions, Point location)
    : actions_(std::move(actions)), location_(location)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    addKeyCommand({Key::Up, KeyModifiers::None, [this] { return moveHighlight(-1); }});
    addKeyCommand({Key::Down, KeyModifiers::None, [this] { return moveHighlight(1); }});
    addKeyCommand({Key::Tab, KeyModifiers::None, [this] { return moveHighlight(1); }});
    addKeyCommand({Key::Tab, KeyModifiers::Shift, [this] { return moveHighlight(-1); }});
    addKeyCommand({Key::Return, KeyModifiers::None, [this] {
                       if (!highlighted_ || *highlighted_ >= rows_.size()) return false;
                       return rows_[*highlighted_]->performTap();
                   }});
    addKeyCommand({Key::Space, KeyModifiers::None, [this] {
                       if (!highlighted_ || *highlighted_ >= rows_.size()) return false;
                       return rows_[*highlighted_]->performTap();
                   }});
    addKeyCommand({Key::Escape, KeyModifiers::None, [this] { return backdrop_ && backdrop_->performTap(); }});
}

ContextMenuController::~ContextMenuController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded())) container->onLayoutSubviews = nullptr;
    for (const auto& row : rows_) row->onTouchUpInside = nullptr;
    if (backdrop_) backdrop_->onTouchUpInside = nullptr;
}

void ContextMenuController::install(Window& window)
{
    window.setContextMenuPresenter([](Window& shown, Point location, ContextMenuActions actions) {
        ViewController* root = rootViewController(shown);
        ViewController* top = root ? root->keyScreen() : nullptr;
        if (!top || dynamic_cast<ContextMenuController*>(top)) return false;
        top->present(std::make_shared<ContextMenuController>(std::move(actions), location), Animated::No);
        return dynamic_cast<ContextMenuController*>(top->presentedViewController()) != nullptr;
    });
    Window* target = &window;
    for (const KeyPress press : {KeyPress{Key::Menu, KeyModifiers::None}, KeyPress{Key::F10, KeyModifiers::Shift}}) {
        window.addKeyCommand({press.key, press.modifiers, [target] { return target->requestContextMenu(); }});
    }
}

void ContextMenuController::loadView()
{
    auto root = std::make_shared<ContainerView>();
    root->setFrame(Screen::main().bounds());
    root->onLayoutSubviews = [this](ContainerView& view) { layoutPanel(view); };

    // Beside the panel a tap closes the menu; assistive tools reach that through Escape.
    backdrop_ = std::make_shared<Button>();
    backdrop_->setAccessibilityIdentifier("contextMenuBackdrop");
    backdrop_->setAccessibilityRole(AccessibilityRole::None);
    backdrop_->onTouchUpInside = [this] { choose(std::nullopt); };
    root->addSubview(backdrop_);

    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(kPanelColor);
    panel_->setCornerRadius(kCornerRadius);
    panel_->setClipsToBounds(true);
    panel_->setAccessibilityIdentifier("contextMenu");
    panel_->setAccessibilityRole(AccessibilityRole::Menu);
    root->addSubview(panel_);

    for (std::size_t index = 0; index < actions_.size(); ++index) {
        auto row = std::make_shared<Button>();
        row->setTitle(actions_[index].title);
        row->setTitleColor(kTextColor);
        row->setTitleFont(Font::system(15));
        row->setTitleEdgeInsets({0, kTextInset, 0, kTextInset});
        row->setAccessibilityRole(AccessibilityRole::MenuItem);
        row->setAccessibilityLabel(actions_[index].title);
        row->onTouchUpInside = [this, index] { choose(index); };
        panel_->addSubview(row);
        rows_.push_back(std::move(row));

        auto shortcut =
            std::make_shared<Label>(actions_[index].shortcut ? shortcutText(*actions_[index].shortcut) : "");
        shortcut->setFont(Font::system(13));
        shortcut->setTextColor(kShortcutColor);
        shortcut->setTextAlignment(TextAlignment::Right);
        shortcut->setUserInteractionEnabled(false);
        shortcut->setAccessibilityRole(AccessibilityRole::None);
        panel_->addSubview(shortcut);
        shortcuts_.push_back(std::move(shortcut));
    }
    if (!rows_.empty()) highlight(0);
    setView(std::move(root));
}

void ContextMenuController::layoutPanel(ContainerView& root)
{
    const Rect bounds = root.bounds();
    backdrop_->setFrame(bounds);
    const double height = kRowHeight * static_cast<double>(rows_.size());
    const double width = std::min(kWidth, bounds.width() - 2 * kEdgeMargin);
    const double x = std::clamp(location_.x, kEdgeMargin, std::max(kEdgeMargin, bounds.maxX() - width - kEdgeMargin));
    const double y = std::clamp(location_.y, kEdgeMargin, std::max(kEdgeMargin, bounds.maxY() - height - kEdgeMargin));
    panel_->setFrame({x, y, width, height});
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const Rect row{0, kRowHeight * static_cast<double>(index), width, kRowHeight};
        rows_[index]->setFrame(row);
        shortcuts_[index]->setFrame(row.insetBy(kTextInset, 0));
    }
}

void ContextMenuController::highlight(std::size_t index)
{
    if (highlighted_ && *highlighted_ < rows_.size()) rows_[*highlighted_]->setBackgroundColor(Color::clear());
    highlighted_ = index;
    rows_[index]->setBackgroundColor(kHighlightColor);
}

bool ContextMenuController::moveHighlight(int step)
{
    if (rows_.empty()) return false;
    const auto count = static_cast<int>(rows_.size());
    const int from = highlighted_ ? static_cast<int>(*highlighted_) : (step > 0 ? -1 : 0);
    highlight(static_cast<std::size_t>(((from + step) % count + count) % count));
    return true;
}

void ContextMenuController::choose(std::optional<std::size_t> index)
{
    if (chosen_) return;
    chosen_ = true;
    std::function<void()> handler;
    if (index && *index < actions_.size()) handler = actions_[*index].handler;
    dismiss(Animated::No, [handler = std::move(handler)] {
        if (handler) MainQueue::main().post(handler);
    });
}

}  // namespace platform
