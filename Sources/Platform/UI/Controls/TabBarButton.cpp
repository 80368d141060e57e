/*
 * Draws one tab as an image above a title and turns a touch or a key's tap into a call of onTap.
 * Both images are resolved once, in the constructor; after that the selected flag and the two
 * tints pick what drawContent shows. Title font and colour are looked up in the shared attributes
 * while drawing, so a change there needs a redraw but no new button.
 */
#include "Platform/UI/Controls/TabBarButton.h"

#include "Platform/UI/Graphics/GraphicsContext.h"

namespace platform {

namespace {
// A tab bar draws Automatic images as templates.
Image imageFor(const std::string& name, ImageRenderingMode mode)
{
    if (name.empty()) return {};
    return Image::named(name).withRenderingMode(
        mode == ImageRenderingMode::Automatic ? ImageRenderingMode::AlwaysTemplate : mode);
}
constexpr double kImageTop = 4;
constexpr double kTitleGap = 2;
}  // namespace

TabBarButton::TabBarButton(TabBarItem item) : item_(std::move(item))
{
    image_ = imageFor(item_.imageName, item_.imageRenderingMode);
    // Without a selected image name the normal picture is used again, but in the selected
    // rendering mode, so the two states can still differ, for example original when unselected and
    // tinted when selected.
    selectedImage_ = item_.selectedImageName.empty()
                         ? imageFor(item_.imageName, item_.selectedImageRenderingMode)
                         : imageFor(item_.selectedImageName, item_.selectedImageRenderingMode);
    setAccessibilityIdentifier(item_.title);
}

void TabBarButton::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    setNeedsDisplay();
}

void TabBarButton::setTintColors(const Color& selected, const Color& unselected)
{
    if (selected == selectedTint_ && unselected == unselectedTint_) return;
    selectedTint_ = selected;
    unselectedTint_ = unselected;
    setNeedsDisplay();
}

const std::string& TabBarButton::currentImageName() const
{
    return selected_ && !item_.selectedImageName.empty() ? item_.selectedImageName : item_.imageName;
}

std::optional<Color> TabBarButton::currentImageTint() const
{
    if (!currentImage().isTintable()) return std::nullopt;
    return selected_ ? selectedTint_ : unselectedTint_;
}

Color TabBarButton::currentTitleColor() const
{
    const auto& shared = TabBarItem::appearanceTitleAttributes();
    // A shared colour wins in both states, so the title then no longer shows the selection.
    if (shared.color) return *shared.color;
    return selected_ ? selectedTint_ : unselectedTint_;
}

Font TabBarButton::titleFont() const
{
    const auto& shared = TabBarItem::appearanceTitleAttributes();
    return shared.font.value_or(Font::system(kDefaultTitleSize, FontWeight::Medium));
}

void TabBarButton::drawContent(GraphicsContext& context) const
{
    const Rect area = bounds();
    // In a button 80 wide at the origin the image spans x 26 to 54 and y 4 to 32, so the title
    // starts at y 34.
    const Rect imageRect{area.midX() - kImageSize / 2, area.y() + kImageTop, kImageSize, kImageSize};
    context.drawImage(currentImage(), imageRect, currentImageTint());

    const Font font = titleFont();
    context.setFillColor(currentTitleColor());
    context.setTextDrawingMode(TextDrawingMode::Fill);
    const Rect titleRect{area.x(), imageRect.maxY() + kTitleGap, area.width(), font.lineHeight()};
    context.showText(item_.title, font, titleRect, TextAlignment::Center);
}

void TabBarButton::touchesEnded(const Touch& touch)
{
    if (pointInside(convertFromWindow(touch.locationInWindow)) && onTap) onTap();
}

bool TabBarButton::performTap()
{
    if (!onTap || !isReachableByTouch()) return false;
    // A copy is called, so the running closure stays alive even if it replaces onTap.
    const auto handler = onTap;
    handler();
    return true;
}

}  // namespace platform
