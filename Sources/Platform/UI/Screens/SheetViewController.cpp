/*
 * Builds a dimmed full-screen root with one card on it and sizes the card to its content. Loading
 * hooks the root's layout callback to placeSheet, which asks the subclass for the content height
 * on each pass and keeps the card at the bottom edge. Presentation only changes the root's alpha,
 * so backdrop and card fade as one.
 */
#include "Platform/UI/Screens/SheetViewController.h"

#include <algorithm>
#include <utility>

#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Core/Screen.h"

namespace platform {

namespace {
const Color kBackdropColor = Color::black().withAlpha(0.4);
const Color kSheetColor = Color::hex(0x1C1C1E);
constexpr double kSheetCornerRadius = 14;
}  // namespace

SheetViewController::SheetViewController(std::string identifier, double topGap)
    : identifier_(std::move(identifier)), topGap_(topGap)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

SheetViewController::~SheetViewController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (auto* container = dynamic_cast<ContainerView*>(viewIfLoaded())) container->onLayoutSubviews = nullptr;
}

void SheetViewController::loadView()
{
    auto root = std::make_shared<ContainerView>();
    root->setFrame(Screen::main().bounds());
    root->setBackgroundColor(kBackdropColor);
    root->onLayoutSubviews = [this](ContainerView& view) { placeSheet(view); };

    sheet_ = std::make_shared<View>();
    sheet_->setBackgroundColor(kSheetColor);
    sheet_->setCornerRadius(kSheetCornerRadius);
    sheet_->setClipsToBounds(true);
    sheet_->setAccessibilityIdentifier(identifier_);
    root->addSubview(sheet_);

    setView(std::move(root));
    buildSheet(*sheet_);
}

void SheetViewController::placeSheet(ContainerView& root)
{
    const Rect bounds = root.bounds();
    const EdgeInsets margins = Screen::main().layoutMargins();
    const double content = layoutSheet(bounds.width()) + margins.bottom;
    // The radius is added because that much of the card hangs below the screen. With content 300,
    // bounds 800 high, a top margin of 50 and topGap_ 10, the height is min(314, 740) = 314 and
    // the card starts at y 500.
    const double height = std::min(content + kSheetCornerRadius, bounds.height() - margins.top - topGap_);
    // The rounded bottom corners sit below the screen's edge.
    sheet_->setFrame({0, bounds.height() - height + kSheetCornerRadius, bounds.width(), height});
}

void SheetViewController::applyPresentationState(View& view, bool onScreen)
{
    view.setAlpha(onScreen ? 1 : 0);
}

}  // namespace platform
