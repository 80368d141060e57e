#include "App/Views/Logo/ListLogoViewController.h"

#include <algorithm>

#include "App/Views/Logo/LogoCollectionViewCell.h"
#include "Platform/Desktop/AlternateIconService.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Screens/NavigationController.h"

using platform::Constraint;
using platform::IndexPath;
using platform::scaled;

namespace {
// Throttle window for both buttons, which thins out rapid repeated taps.
constexpr platform::Milliseconds kTapWindow = 300;
}  // namespace

ListLogoViewController::ListLogoViewController() : viewModel(LogoViewModel::shared()) {}

// Created on the first call and kept, so `setupViews`, which places the header, and `setupRx`,
// which binds its back button, work on the same object.
const std::shared_ptr<NavHeader>& ListLogoViewController::navHeaderView()
{
    if (!navHeaderView_) {
        navHeaderView_ = std::make_shared<NavHeader>();
        navHeaderView_->titleHeaderLabel->setText("Change App Icon");
        navHeaderView_->setAccessibilityIdentifier("navHeaderView");
    }
    return navHeaderView_;
}

// Created on demand in the same way as the header.
const std::shared_ptr<SelectLogoButton>& ListLogoViewController::changeIconButton()
{
    if (!changeIconButton_) {
        changeIconButton_ = std::make_shared<SelectLogoButton>();
        changeIconButton_->setAccessibilityIdentifier("changeIconButton");
    }
    return changeIconButton_;
}

void ListLogoViewController::setupViews()
{
    BaseViewController::setupViews();
    const auto& root = view();
    const auto& margins = root->layoutMarginsGuide();
    root->setBackgroundColor(platform::Color::white());

    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::ScrollDirection::Vertical);
    // No side insets here: the grid's own constraints already keep it 16 away from both screen
    // edges, and `sizeForItemAt` counts on that.
    layout->setSectionInset({10, 0, 10, 0});
    layout->setMinimumInteritemSpacing(scaled(20));
    layout->setMinimumLineSpacing(scaled(20));
    logoCollectionView = std::make_shared<platform::CollectionView>(layout);
    logoCollectionView->setBackgroundColor(platform::Color::clear());
    logoCollectionView->setShowsHorizontalScrollIndicator(false);
    logoCollectionView->registerCell<LogoCollectionViewCell>(LogoCollectionViewCell::kReuseIdentifier);
    logoCollectionView->setAccessibilityIdentifier("logoCollectionView");

    // Added first so that it lies behind everything else. It fills the whole root view, while the
    // header and the button keep to the layout margins.
    const auto& background = backgroundImageView();
    background->setImageNamed("image_bg2");
    root->addSubview(background);
    root->addSubview(navHeaderView());
    root->addSubview(logoCollectionView);
    root->addSubview(changeIconButton());

    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),

        navHeaderView()->topAnchor().equalTo(margins.topAnchor()),
        navHeaderView()->leadingAnchor().equalTo(root->leadingAnchor()),
        navHeaderView()->trailingAnchor().equalTo(root->trailingAnchor()),
        navHeaderView()->heightAnchor().equalToConstant(scaled(60)),

        logoCollectionView->topAnchor().equalTo(navHeaderView()->bottomAnchor()),
        logoCollectionView->leadingAnchor().equalTo(root->leadingAnchor(), scaled(16)),
        logoCollectionView->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(16)),
        logoCollectionView->bottomAnchor().equalTo(changeIconButton()->topAnchor(), -scaled(20)),

        changeIconButton()->centerXAnchor().equalTo(root->centerXAnchor()),
        changeIconButton()->bottomAnchor().equalTo(margins.bottomAnchor(), -scaled(20)),
        changeIconButton()->widthAnchor().equalToConstant(scaled(230)),
        changeIconButton()->heightAnchor().equalToConstant(scaled(60)),
    });

    // `shared_from_this` works only once a `shared_ptr` owns the controller, so this cannot move
    // to the constructor.
    const auto self = std::static_pointer_cast<ListLogoViewController>(shared_from_this());
    logoCollectionView->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self));
    logoCollectionView->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self));
    // Comes last because it selects an item, which needs the grid and its data source in place.
    markInitialIcon();
}

// Marks the stored icon, or the first one if the stored name is not in the list, as with an empty
// or outdated name.
void ListLogoViewController::markInitialIcon()
{
    const std::string stored = userDefaults.idLogo().value();
    const auto found = std::find(appIconUseList.begin(), appIconUseList.end(), stored);
    const std::size_t index =
        found == appIconUseList.end() ? 0 : static_cast<std::size_t>(found - appIconUseList.begin());
    // True only for an empty list, where even the fallback index 0 is out of range; `iconPicked`
    // then stays empty.
    if (index >= appIconUseList.size()) return;
    logoCollectionView->selectItem(IndexPath{0, static_cast<int>(index)}, platform::Animated::No,
                                   platform::ScrollPosition::CenteredHorizontally);
    // Set directly, so the mark does not depend on whether a selection made in code reaches
    // `didSelectItemAt`.
    iconPicked = appIconUseList[index];
}

void ListLogoViewController::setupRx()
{
    BaseViewController::setupRx();
    const std::weak_ptr<ListLogoViewController> weak =
        std::static_pointer_cast<ListLogoViewController>(shared_from_this());

    changeIconButton()
        ->button->tapPublisher()
        .throttle(kTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->applyPickedIcon();
        })
        .disposed(disposeBag);
    navHeaderView()
        ->backButton->tapPublisher()
        .throttle(kTapWindow)
        .subscribe([weak](const platform::Unit&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto* navigation = self->navigationController()) navigation->pop(platform::Animated::Yes);
        })
        .disposed(disposeBag);
    // Escape goes back as the back button does.
    addKeyCommand({platform::Key::Escape, platform::KeyModifiers::None, [weak] {
                       auto self = weak.lock();
                       return self && self->navHeaderView()->backButton->performTap();
                   }});
}

void ListLogoViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    showInterstitialAfterAppearing();
}

// Hands the marked icon to the platform. Where alternate icons are not supported it returns at
// once and the stored choice stays as it is.
void ListLogoViewController::applyPickedIcon()
{
    auto& icons = platform::AlternateIconService::shared();
    if (!icons.supportsAlternateIcons()) return;
    // The switch answers later, maybe after this screen is gone; only the store is written then.
    icons.setAlternateIconName(iconPicked, [picked = iconPicked](std::optional<std::string> error) {
        // A failed switch is only logged, so the next visit still starts from the icon stored
        // before.
        if (error) {
            platform::Console::print("===> " + *error);
            return;
        }
        // `picked` was copied when the switch was requested, so marking another tile in the
        // meantime does not change what is stored.
        UserDefaultService::shared().idLogo().setValue(picked);
    });
}

// The count comes from the preview list, while `didSelectItemAt` looks up the name list. An icon
// has to be added to both, at the same position.
int ListLogoViewController::numberOfItemsInSection(platform::CollectionView&, int)
{
    return static_cast<int>(appIconShowList.size());
}

std::shared_ptr<platform::CollectionViewCell> ListLogoViewController::cellForItemAt(
    platform::CollectionView& collectionView, IndexPath indexPath)
{
    auto cell =
        collectionView.dequeueReusableCell<LogoCollectionViewCell>(LogoCollectionViewCell::kReuseIdentifier, indexPath);
    // If the typed dequeue gives no cell, the untyped one is returned so that the grid still gets
    // something to show.
    if (!cell) return collectionView.dequeueReusableCell(LogoCollectionViewCell::kReuseIdentifier, indexPath);
    const auto index = static_cast<std::size_t>(indexPath.item);
    if (index < appIconShowList.size()) cell->logoImage->setImageNamed(appIconShowList[index]);
    return cell;
}

void ListLogoViewController::didSelectItemAt(platform::CollectionView&, IndexPath indexPath)
{
    const auto index = static_cast<std::size_t>(indexPath.item);
    // A negative item turns into a huge unsigned value and fails this check too, leaving the
    // earlier mark in place.
    if (index < appIconUseList.size()) iconPicked = appIconUseList[index];
}

// Makes square tiles, three to a row. The row loses 2 × 16 for the margins and 2 × 20 for the
// gaps, 72 in all; subtracting 80 or 78 leaves a little slack against wrapping. At width 390,
// scale 1 and the tall case, a side is (390 - 80) / 3 = 103.3, so a row takes 310 + 40 = 350 of
// the 358 available.
std::optional<platform::Size> ListLogoViewController::sizeForItemAt(platform::CollectionView&, IndexPath)
{
    const double inset = platform::Screen::main().isTall() ? scaled(80) : scaled(78);
    const double side = (view()->bounds().width() - inset) / 3;
    return platform::Size{side, side};
}
