#include "Platform/UI/Screens/SheetViewController.h"

#include <algorithm>
#include <utility>

#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Core/ContainerView.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Gestures/PanGestureRecognizer.h"
#include "Platform/UI/Gestures/TapGestureRecognizer.h"

namespace platform {

namespace {
const Color kBackdropColor = Color::black().withAlpha(0.4);
const Color kSheetColor = Color::hex(0x1C1C1E);
constexpr double kSheetCornerRadius = 14;
constexpr double kSpringBackDuration = 0.25;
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

    // The views may outlive the screen (a transition still holds them): their handlers
    // reach it weakly.
    const std::weak_ptr<ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<SheetViewController>(weak.lock()); };

    // Behind the card, so that touches on the card never reach its tap.
    backdrop_ = std::make_shared<View>();
    backdrop_->setAccessibilityIdentifier(identifier_ + "Backdrop");
    auto tapOutside = std::make_shared<TapGestureRecognizer>();
    tapOutside->onAction = [self](GestureRecognizer& tap) {
        const auto sheet = self();
        if (sheet && tap.state() == GestureState::Recognized && sheet->closesOnTapOutsideOrDragDown_) {
            sheet->tapCancelButton();
        }
    };
    backdrop_->addGestureRecognizer(std::move(tapOutside));
    root->addSubview(backdrop_);

    sheet_ = std::make_shared<View>();
    sheet_->setBackgroundColor(kSheetColor);
    sheet_->setCornerRadius(kSheetCornerRadius);
    sheet_->setClipsToBounds(true);
    sheet_->setAccessibilityIdentifier(identifier_);
    root->addSubview(sheet_);
    auto drag = std::make_shared<PanGestureRecognizer>();
    drag->onAction = [self](GestureRecognizer& recognizer) {
        const auto sheet = self();
        if (sheet && sheet->closesOnTapOutsideOrDragDown_) {
            sheet->followDrag(static_cast<PanGestureRecognizer&>(recognizer));
        }
    };
    sheet_->addGestureRecognizer(std::move(drag));

    setView(std::move(root));
    buildSheet(*sheet_);
    addKeyCommand({Key::Escape, KeyModifiers::None, [this] { return tapCancelButton(); }});
}

bool SheetViewController::tapCancelButton()
{
    Button* cancel = cancelButton();
    return cancel && cancel->performTap();
}

void SheetViewController::followDrag(PanGestureRecognizer& drag)
{
    const double down = std::max(0.0, drag.translationInView(nullptr).y);
    switch (drag.state()) {
        case GestureState::Began:
        case GestureState::Changed:
            sheet_->setTransform(AffineTransform::translation(0, down));
            break;
        case GestureState::Ended:
            if ((down > sheet_->bounds().height() * kDragDownToClose ||
                 drag.velocityInView(nullptr).y > kFlickDownSpeed) &&
                tapCancelButton()) {
                break;
            }
            [[fallthrough]];
        case GestureState::Cancelled: {
            const std::weak_ptr<View> weak = sheet_;
            Animation::animate(kSpringBackDuration, [weak] {
                if (auto card = weak.lock()) card->setTransform(AffineTransform::identity());
            });
            break;
        }
        default:
            break;
    }
}

void SheetViewController::placeSheet(ContainerView& root)
{
    const Rect bounds = root.bounds();
    backdrop_->setFrame(bounds);
    const EdgeInsets margins = Screen::main().layoutMargins();
    const double content = layoutSheet(bounds.width()) + margins.bottom;
    const double height = std::min(content + kSheetCornerRadius, bounds.height() - margins.top - topGap_);
    // The rounded bottom corners sit below the screen's edge.
    sheet_->setFrame({0, bounds.height() - height + kSheetCornerRadius, bounds.width(), height});
}

void SheetViewController::applyPresentationState(View& view, bool onScreen)
{
    view.setAlpha(onScreen ? 1 : 0);
}

}  // namespace platform
