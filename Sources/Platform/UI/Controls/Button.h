#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Rx/PublishRelay.h"
#include "Platform/Rx/Unit.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

class ImageView;

// The states a control's look can be set for. A state without its own value shows the
// normal one.
enum class ControlState { Normal, Highlighted, Disabled, Selected };

// A tappable control with a title and an image beside it (image first), centred in its
// bounds inset by the content insets; the image and title insets then shift each of
// them as their side-by-side rectangles are inset. Titles are white unless a colour is
// set. The title and image are subviews
// (`titleLabel()`, `imageView()`) that take no touches themselves.
//
// The button tracks its own touches: highlighted while a touch that began on it is
// within its bounds extended by `kTouchSlop` points; a touch that ends there is a tap
// and runs `onTouchUpInside` on the main queue's current turn. A disabled button is
// neither highlighted nor tapped.
class Button : public View {
public:
    static constexpr double kTouchSlop = 70;

    Button();
    ~Button() override;

    [[nodiscard]] std::string typeName() const override { return "Button"; }

    void setTitle(std::string title, ControlState state = ControlState::Normal);
    [[nodiscard]] std::string title(ControlState state = ControlState::Normal) const;
    void setTitleColor(const Color& color, ControlState state = ControlState::Normal);
    [[nodiscard]] Color titleColor(ControlState state = ControlState::Normal) const;
    // A styled title replaces the plain title of its state (text, and font, colour and
    // underline where it gives them).
    void setStyledTitle(std::optional<StyledText> styled, ControlState state = ControlState::Normal);
    [[nodiscard]] std::optional<StyledText> styledTitle(ControlState state = ControlState::Normal) const;
    void setTitleFont(const Font& font);
    [[nodiscard]] const Font& titleFont() const { return titleFont_; }
    void setImage(Image image, ControlState state = ControlState::Normal);
    [[nodiscard]] Image image(ControlState state = ControlState::Normal) const;
    // Template images are tinted with this colour; nothing keeps their own colours.
    void setImageTintColor(std::optional<Color> color);

    // What shows in the current state.
    [[nodiscard]] ControlState state() const;
    [[nodiscard]] std::string currentTitle() const { return title(state()); }
    [[nodiscard]] Image currentImage() const { return image(state()); }

    [[nodiscard]] const EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    [[nodiscard]] const EdgeInsets& imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);
    [[nodiscard]] const EdgeInsets& titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);

    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // Runs when a tap ends inside (see above).
    std::function<void()> onTouchUpInside;
    // Each tap that ends inside, after `onTouchUpInside`, delivered synchronously.
    [[nodiscard]] Observable<Unit> tapPublisher() const { return taps_.asObservable(); }
    // A tap that a key stands for: when the button is enabled, no touch is on it and a
    // touch could reach it (View::isReachableByTouch), runs what a tap ending inside
    // runs, in the same order. Answers whether it did.
    bool performTap();

    [[nodiscard]] Label& titleLabel() const { return *titleLabel_; }
    [[nodiscard]] ImageView& imageView() const { return *imageView_; }

    // Image and title side by side plus the content insets.
    [[nodiscard]] Size intrinsicContentSize() const override;
    void layoutSubviews() override;

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // A button's own name is its title; an image button's comes from its screen.
    [[nodiscard]] AccessibilityRole defaultAccessibilityRole() const override { return AccessibilityRole::Button; }
    [[nodiscard]] std::string defaultAccessibilityLabel() const override;
    [[nodiscard]] AccessibilityTraits defaultAccessibilityTraits() const override
    {
        return enabled_ ? AccessibilityTraits::None : AccessibilityTraits::Disabled;
    }

private:
    template <typename T>
    using PerState = std::array<std::optional<T>, 4>;

    template <typename T>
    [[nodiscard]] static std::optional<T> lookup(const PerState<T>& values, ControlState state);
    [[nodiscard]] bool isWithinTouchSlop(const Touch& touch) const;
    void updateContent();

    PerState<std::string> titles_;
    PerState<Color> titleColors_;
    PerState<StyledText> styledTitles_;
    PerState<Image> images_;
    Font titleFont_ = Font::system(17);
    EdgeInsets contentEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    bool enabled_ = true;
    bool highlighted_ = false;
    bool selected_ = false;
    std::optional<std::uint64_t> trackedTouch_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    PublishRelay<Unit> taps_;
};

}  // namespace platform
