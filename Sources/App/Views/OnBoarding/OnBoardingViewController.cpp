/*
 * Shows the onboarding as full-screen pages in a horizontal collection view that is moved by code.
 * setupViews builds the views, makes the controller the data source and loads the page list; the
 * collection view then asks back for the count and the cells. Button taps and the Return and Space
 * keys both arrive in continuePressed, which scrolls one page on or calls finish. currentIndex and
 * obNumber carry the position between presses, and finished_ closes the flow for good.
 */
#include "App/Views/OnBoarding/OnBoardingViewController.h"

#include "App/Views/OnBoarding/OnBoarding1CollectionViewCell.h"
#include "App/Views/TabBarViewController.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/NavigationController.h"

using platform::Constraint;
using platform::scaled;

namespace {
constexpr const char* kCellIdentifier = "OnBoarding1CollectionViewCell";
// Compared with obNumber, which counts from 1: a press while page 3 shows ends the flow instead of
// scrolling.
constexpr int kLastPageNumber = 3;
}  // namespace

OnBoardingViewController::OnBoardingViewController() : makeHome([] { return std::make_shared<TabBarViewController>(); })
{
}

OnBoardingViewController::~OnBoardingViewController() = default;

// Created on first use, so setupViews and setupRx work on the same button whichever of them asks
// first.
const std::shared_ptr<platform::Button>& OnBoardingViewController::continueButton()
{
    if (!continueButton_) {
        continueButton_ = std::make_shared<platform::Button>();
        continueButton_->setAccessibilityIdentifier("continueButton");
        continueButton_->setTitle("Continue");
        continueButton_->setBackgroundColor(platform::Color::white());
        continueButton_->setTitleColor(platform::Color::black());
        continueButton_->setTitleFont(platform::Font::named("SF-Pro-Text-Bold", 20));
        continueButton_->setCornerRadius(27.5);
    }
    return continueButton_;
}

void OnBoardingViewController::setupViews()
{
    BaseViewController::setupViews();
    const auto& root = view();
    const auto screen = platform::Screen::main().bounds();

    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::ScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // Each item fills the screen and both spacings are zero, so one paging step is exactly one
    // page; a gap would push every later page further off its resting place.
    layout->setItemSize(screen.size);
    obColectionView = std::make_shared<platform::CollectionView>(layout);
    const auto& pages = obColectionView;
    pages->setAccessibilityIdentifier("obColectionView");
    pages->setPagingEnabled(true);
    pages->setScrollEnabled(false);
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setShowsVerticalScrollIndicator(false);
    pages->setBackgroundColor(platform::Color::clear());
    pages->registerCell<OnBoarding1CollectionViewCell>(kCellIdentifier);

    const auto& background = backgroundImageView();
    background->setImageNamed("image_bg2");
    root->addSubview(background);
    root->addSubview(pages);
    // Added last so that it lies over the pages, which cover the whole root view.
    root->addSubview(continueButton());

    const auto& button = continueButton();
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),

        pages->topAnchor().equalTo(root->topAnchor()),
        pages->bottomAnchor().equalTo(root->bottomAnchor()),
        pages->leadingAnchor().equalTo(root->leadingAnchor()),
        pages->trailingAnchor().equalTo(root->trailingAnchor()),

        button->leadingAnchor().equalTo(root->leadingAnchor(), scaled(20)),
        button->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(20)),
        button->bottomAnchor().equalTo(root->layoutMarginsGuide().bottomAnchor(), -scaled(62)),
        button->heightAnchor().equalToConstant(scaled(55)),
    });

    // The aliasing constructor yields a pointer to the data source interface that shares ownership
    // with the controller. shared_from_this needs an owning shared pointer to exist already, so
    // this cannot move into the constructor.
    pages->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(shared_from_this(), this));
    // A failed load leaves the list as it was, empty on the first set-up; the screen then shows
    // just the background and the button, which still works.
    if (auto loaded = OnboardingModel::loadList()) onboardings = std::move(*loaded);
    pages->reloadData();
}

void OnBoardingViewController::setupRx()
{
    BaseViewController::setupRx();
    // A player at a keyboard gets through the pages as a tap on the button does.
    for (const auto key : {platform::Key::Return, platform::Key::Space}) {
        // Tapping the button instead of calling continuePressed keeps one path for keys and
        // touches: the subscription below.
        addKeyCommand({key, platform::KeyModifiers::None, [this] { return continueButton()->performTap(); }});
    }
    // The subscription lives in this controller's disposeBag, so a strong capture would make the
    // controller keep itself alive.
    const std::weak_ptr<OnBoardingViewController> weak =
        std::static_pointer_cast<OnBoardingViewController>(shared_from_this());
    continueButton()
        ->tapPublisher()
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->continuePressed();
        })
        .disposed(disposeBag);
}

int OnBoardingViewController::numberOfItemsInSection(platform::CollectionView&, int)
{
    return static_cast<int>(onboardings.size());
}

std::shared_ptr<platform::CollectionViewCell> OnBoardingViewController::cellForItemAt(
    platform::CollectionView& collectionView, platform::IndexPath indexPath)
{
    auto cell = collectionView.dequeueReusableCell<OnBoarding1CollectionViewCell>(kCellIdentifier, indexPath);
    // at() throws for an index outside the list, so a change to onboardings has to be followed by
    // a reload before cells are asked for again.
    if (cell) cell->configure(onboardings.at(static_cast<std::size_t>(indexPath.item)));
    return cell;
}

void OnBoardingViewController::continuePressed()
{
    if (finished_) return;
    // Advanced before the test, so it names the page to show next. With two pages, press one gives
    // 1 and scrolls; press two gives 2, which equals the size, and finishes. With no pages, the
    // first press gives 1 and finishes.
    ++currentIndex;
    if (obNumber >= kLastPageNumber || currentIndex >= static_cast<int>(onboardings.size())) {
        finish();
        return;
    }
    // Moves in step with currentIndex: after a scroll it is again one more than the index shown.
    ++obNumber;
    obColectionView->scrollToItem({0, currentIndex}, platform::ScrollPosition::CenteredHorizontally,
                                  platform::Animated::Yes);
}

void OnBoardingViewController::finish()
{
    // Set before the animated change starts, so a further press while this screen is still alive
    // returns at once and cannot build a second home.
    finished_ = true;
    userDefaults.isFirstLaunch().setValue(false);
    auto* navigation = navigationController();
    if (!navigation || !makeHome) return;
    // One animated change that pushes the home and leaves it alone on the stack.
    navigation->setViewControllers({makeHome()}, platform::Animated::Yes);
}
