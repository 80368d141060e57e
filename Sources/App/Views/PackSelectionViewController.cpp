#include "App/Views/PackSelectionViewController.h"

#include <algorithm>

#include "App/PartyCoordinator.h"
#include "App/Views/Card/CardViewController.h"
#include "App/Views/CategoryCollectionViewCell.h"
#include "App/Views/HeaderCategoryCollectionView.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/JsonManager.h"
#include "Services/OwnPackStore.h"
#include "Services/RemoteConfigManager.h"

using platform::Constraint;
using platform::scaled;

namespace {
constexpr const char* kCellIdentifier = "CategoryCollectionViewCell";
constexpr const char* kHeaderIdentifier = "HeaderCategoryCollectionView";
constexpr int kOwnSection = 1;
// The settings button's side (BaseViewController::setupHeaderButtons).
constexpr double kHeaderButtonSize = 44;
}  // namespace

PackSelectionViewController::PackSelectionViewController(std::string packFileName, std::string modeName, bool isZarvish)
    : userDefault(UserDefaultService::shared()),
      makeCardScreen(defaultCardScreenFactory()),
      packFileName_(std::move(packFileName)),
      modeName_(std::move(modeName)),
      isZarvish_(isZarvish),
      mode_(isZarvish ? GameMode::Zarvish : GameMode::Tessarin)
{
}

PackSelectionViewController::~PackSelectionViewController() = default;

// The fields are filled in before the screen is returned, so they are in place by the time play
// pushes it.
PackSelectionViewController::CardScreenFactory PackSelectionViewController::defaultCardScreenFactory()
{
    return [](const std::vector<std::string>& nameFiles, bool isZarvish, int topics) {
        auto card = std::make_shared<CardViewController>();
        card->nameFiles = nameFiles;
        card->isZarvish = isZarvish;
        card->topics = topics;
        return card;
    };
}

const std::shared_ptr<platform::View>& PackSelectionViewController::contentView()
{
    if (!contentView_) {
        contentView_ = std::make_shared<platform::View>();
        contentView_->setClipsToBounds(true);
        contentView_->setAccessibilityIdentifier("contentView");
    }
    return contentView_;
}

// Made on first use and shared by the layout, the tap subscription and the totals, so the order in
// which they ask does not matter.
const std::shared_ptr<PlayButton>& PackSelectionViewController::playButton()
{
    if (!playButton_) playButton_ = std::make_shared<PlayButton>();
    return playButton_;
}

void PackSelectionViewController::setupViews()
{
    BaseViewController::setupViews();
    settingsButton()->setImage(platform::Image::named("icon_tool_settings"));
    backgroundImageView()->setImageNamed("image_bg2");

    const auto& root = view();
    const double screenWidth = platform::Screen::main().bounds().width();
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::ScrollDirection::Vertical);
    layout->setItemSize({(screenWidth - scaled(54)) / 2, scaled(202)});
    layout->setMinimumLineSpacing(scaled(10));
    layout->setMinimumInteritemSpacing(scaled(10));
    layout->setSectionInset({scaled(30), 0, scaled(100), 0});
    layout->setHeaderReferenceSize({screenWidth - scaled(40), scaled(75)});

    categoriesCollectionView = std::make_shared<platform::CollectionView>(layout);
    const auto& grid = categoriesCollectionView;
    grid->setAccessibilityIdentifier("categoriesCollectionView");
    grid->setShowsVerticalScrollIndicator(false);
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setBackgroundColor(platform::Color::clear());
    grid->registerCell<CategoryCollectionViewCell>(kCellIdentifier);
    grid->registerSupplementaryView<HeaderCategoryCollectionView>(platform::SupplementaryKind::SectionHeader,
                                                                  kHeaderIdentifier);

    const auto& background = backgroundImageView();
    root->addSubview(background);
    const AdsConfigModel ads = RemoteConfigManager::shared().currentAdsConfig();
    setupHeaderButtons();
    setupBanner(ads);
    root->addSubview(contentView());
    root->addSubview(playButton());
    contentView()->addSubview(grid);

    contentTop_ = contentView()->topAnchor().equalTo(settingsButton()->bottomAnchor());
    // With banners on, the grid starts at the banner's bottom edge at the latest (the slot
    // lies s(60) below the top margin and is s(50) high; the settings button is 44 high),
    // so that a scrolled grid never draws over the banner.
    const double belowBanner = std::max(scaled(60), scaled(60) + scaled(50) - kHeaderButtonSize);
    makeRoomForBanner({{contentTop_, scaled(10), belowBanner}}, ads);
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),

        contentTop_,
        contentView()->leadingAnchor().equalTo(root->leadingAnchor()),
        contentView()->trailingAnchor().equalTo(root->trailingAnchor()),
        contentView()->bottomAnchor().equalTo(root->bottomAnchor()),

        grid->topAnchor().equalTo(contentView()->topAnchor()),
        grid->bottomAnchor().equalTo(contentView()->bottomAnchor()),
        grid->leadingAnchor().equalTo(contentView()->leadingAnchor(), scaled(20)),
        grid->trailingAnchor().equalTo(contentView()->trailingAnchor(), -scaled(20)),

        playButton()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(16)),
        playButton()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(16)),
        playButton()->bottomAnchor().equalTo(root->layoutMarginsGuide().bottomAnchor(), -scaled(10)),
        playButton()->heightAnchor().equalToConstant(scaled(76)),
    });

    // The screen lives in a shared pointer by now (its view is loading); the grid
    // observes it weakly through these aliases.
    const auto self = shared_from_this();
    grid->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
    grid->setDelegate(std::shared_ptr<platform::CollectionViewDelegate>(self, this));
    loadCategories();
    setupFocus();
}

void PackSelectionViewController::setupFocus()
{
    // The group asks for its targets through this callback, so they reflect the packs loaded at
    // that moment. It is owned by this screen, which is why the callback can hold a plain this.
    focus_ = std::make_unique<platform::FocusGroup>([this] { return focusTargets(); });
    focus_->installKeys(*this);
    // Scrolling hands cells to other tiles; the ring follows its tile.
    const std::weak_ptr<PackSelectionViewController> weak =
        std::static_pointer_cast<PackSelectionViewController>(shared_from_this());
    // Weak because the screen owns the grid and the grid owns this callback; a strong capture
    // would close the circle and keep both alive.
    categoriesCollectionView->onScroll = [weak](platform::ScrollView&) {
        if (auto self = weak.lock()) self->focus_->refresh();
    };
}

platform::FocusGroup::Targets PackSelectionViewController::focusTargets() const
{
    platform::FocusGroup::Targets targets;
    const auto grid = categoriesCollectionView;
    std::vector<platform::IndexPath> items;
    for (int item = 0; item < static_cast<int>(categories.size()); ++item) items.push_back({0, item});
    for (int item = 0; item < static_cast<int>(ownCategories.size()); ++item) items.push_back({kOwnSection, item});
    for (const platform::IndexPath indexPath : items) {
        targets.targets.push_back({
            [grid, indexPath]() -> platform::View* { return grid->cellForItem(indexPath).get(); },
            [grid, indexPath, button = playButton_] {
                const auto frame = grid->frameForItem(indexPath);
                if (!frame) return;
                // Whole, ring included, above the play button that lies over the grid's bottom.
                platform::EdgeInsets covered;
                if (button && !button->isHidden()) {
                    const double buttonTop = grid->convertFromWindow(button->convertToWindow({0, 0})).y;
                    covered.bottom = std::max(0.0, grid->bounds().maxY() - buttonTop);
                }
                const double gap = platform::FocusGroup::kRingWidth;
                grid->scrollRectToVisible(frame->insetBy(-gap, -gap), covered);
            },
            [grid, indexPath] { return grid->tapItem(indexPath); },
        });
    }
    targets.gridCount = targets.targets.size();
    targets.columns = 2;
    // "My packs" starts a row of its own.
    if (!ownCategories.empty()) targets.sectionStarts = {categories.size()};
    const auto button = playButton_ ? playButton_->button : nullptr;
    if (button) {
        targets.targets.push_back(
            {[button]() -> platform::View* { return button.get(); }, {}, [button] { return button->performTap(); }});
    }
    return targets;
}

void PackSelectionViewController::setupRx()
{
    BaseViewController::setupRx();
    const std::weak_ptr<PackSelectionViewController> weak =
        std::static_pointer_cast<PackSelectionViewController>(shared_from_this());

    playButton()
        ->button->tapPublisher()
        .throttle(kPlayTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->play();
        })
        .disposed(disposeBag);

    followBannerConfig();

    OwnPackStore::shared()
        .changedPublisher()
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->loadOwnCategories();
        })
        .disposed(disposeBag);
    addKeyCommand({platform::Key::Delete, platform::KeyModifiers::None, [weak] {
                       auto self = weak.lock();
                       const auto item = self ? self->focusedOwnItem() : std::nullopt;
                       if (!item) return false;
                       self->confirmRemoval(self->ownCategories[*item]);
                       return true;
                   }});
}

void PackSelectionViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    PartyCoordinator::gameDidChange();
}

std::optional<std::size_t> PackSelectionViewController::focusedOwnItem() const
{
    const auto focused = focus_ ? focus_->focusedIndex() : std::nullopt;
    if (!focused || *focused < categories.size()) return std::nullopt;
    const std::size_t item = *focused - categories.size();
    if (item >= ownCategories.size()) return std::nullopt;
    return item;
}

void PackSelectionViewController::confirmRemoval(const CategoryModel& pack)
{
    const int cards = JsonManager::shared().cardCount(pack);
    auto alert = std::make_shared<platform::AlertController>(
        "Remove \u201C" + pack.name + "\u201D?",
        "Its " + std::to_string(cards) + (cards == 1 ? " card goes" : " cards go") + " from this computer.");
    alert->addAction({"Cancel", platform::AlertActionStyle::Cancel, {}});
    const std::weak_ptr<PackSelectionViewController> weak =
        std::static_pointer_cast<PackSelectionViewController>(shared_from_this());
    alert->addAction({"Remove", platform::AlertActionStyle::Default, [weak, pack] {
                          // The store's change reloads the section and drops the pack from the selection.
                          if (weak.lock()) OwnPackStore::shared().remove(pack.data.front());
                      }});
    present(std::move(alert), platform::Animated::Yes);
}

void PackSelectionViewController::loadCategories()
{
    if (auto loaded = CategoryModel::loadList(packFileName_)) categories = std::move(*loaded);
    ownCategories = OwnPackStore::shared().categories(mode_);
    categoriesCollectionView->reloadData();
}

void PackSelectionViewController::loadOwnCategories()
{
    ownCategories = OwnPackStore::shared().categories(mode_);
    // A removed pack leaves the selection; a replaced one keeps its place with its new count.
    for (std::size_t index = categoriesIDs.size(); index-- > 0;) {
        const std::string& id = categoriesIDs[index];
        if (!OwnPackStore::isOwnEntry(id)) continue;
        const bool stored = std::any_of(ownCategories.begin(), ownCategories.end(),
                                        [&](const CategoryModel& pack) { return pack.id == id; });
        if (!stored) deselect(CategoryModel{id, "", {id}, "", ""}, 0);
    }
    numberCard = 0;
    for (const auto& id : categoriesIDs) {
        for (const auto* list : {&categories, &ownCategories}) {
            const auto found =
                std::find_if(list->begin(), list->end(), [&](const CategoryModel& pack) { return pack.id == id; });
            if (found != list->end()) {
                numberCard += JsonManager::shared().cardCount(*found);
                break;
            }
        }
    }
    categoriesCollectionView->reloadData();
    updatePlayButton();
    if (focus_) focus_->refresh();
}

std::optional<platform::EdgeInsets> PackSelectionViewController::insetForSectionAt(platform::CollectionView&,
                                                                                   int section)
{
    if (section != 0 || ownCategories.empty()) return std::nullopt;
    return platform::EdgeInsets{scaled(30), 0, scaled(10), 0};
}

int PackSelectionViewController::numberOfSections(platform::CollectionView&)
{
    return ownCategories.empty() ? 1 : 2;
}

const CategoryModel* PackSelectionViewController::packAt(platform::IndexPath indexPath) const
{
    const auto& list = indexPath.section == kOwnSection ? ownCategories : categories;
    if (indexPath.item < 0 || static_cast<std::size_t>(indexPath.item) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(indexPath.item)];
}

int PackSelectionViewController::numberOfItemsInSection(platform::CollectionView&, int section)
{
    return static_cast<int>(section == kOwnSection ? ownCategories.size() : categories.size());
}

std::shared_ptr<platform::CollectionViewCell> PackSelectionViewController::cellForItemAt(
    platform::CollectionView& collectionView, platform::IndexPath indexPath)
{
    auto cell = collectionView.dequeueReusableCell<CategoryCollectionViewCell>(kCellIdentifier, indexPath);
    const CategoryModel* found = packAt(indexPath);
    if (!cell || !found) return nullptr;
    const CategoryModel& pack = *found;
    const bool selected = std::find(categoriesIDs.begin(), categoriesIDs.end(), pack.id) != categoriesIDs.end();
    if (selected) {
        cell->showSelected();
    } else {
        cell->showUnselected();
    }
    cell->configure(pack);
    cell->contextMenuActions = nullptr;
    if (indexPath.section == kOwnSection) {
        const std::weak_ptr<PackSelectionViewController> weak =
            std::static_pointer_cast<PackSelectionViewController>(shared_from_this());
        cell->contextMenuActions = [weak, pack] {
            return platform::ContextMenuActions{{"Remove pack\u2026", std::nullopt, [weak, pack] {
                                                     if (auto self = weak.lock()) self->confirmRemoval(pack);
                                                 }}};
        };
    }
    return cell;
}

std::shared_ptr<platform::CollectionReusableView> PackSelectionViewController::viewForSupplementaryElement(
    platform::CollectionView& collectionView, platform::SupplementaryKind kind, platform::IndexPath indexPath)
{
    auto header = collectionView.dequeueReusableSupplementaryView<HeaderCategoryCollectionView>(kind, kHeaderIdentifier,
                                                                                                indexPath);
    if (!header) return header;
    const bool own = indexPath.section == kOwnSection;
    header->nameAppLabel->setText(modeName_);
    header->textLabel->setText(own ? "My packs" : "Select packs");
    return header;
}

void PackSelectionViewController::didSelectItemAt(platform::CollectionView& collectionView,
                                                  platform::IndexPath indexPath)
{
    const CategoryModel* found = packAt(indexPath);
    if (!found) return;
    const CategoryModel pack = *found;
    auto cell = std::dynamic_pointer_cast<CategoryCollectionViewCell>(collectionView.cellForItem(indexPath));
    // A tapped tile is on screen; the count is recomputed only if it somehow is not.
    const int cards = cell ? cell->numberCard : JsonManager::shared().cardCount(pack);

    if (std::find(categoriesIDs.begin(), categoriesIDs.end(), pack.id) != categoriesIDs.end()) {
        if (cell) cell->showUnselected();
        deselect(pack, cards);
    } else {
        categoriesIDs.push_back(pack.id);
        if (cell) cell->showSelected();
        numberCard += cards;
        nameFiles.insert(nameFiles.end(), pack.data.begin(), pack.data.end());
    }
    updatePlayButton();
}

void PackSelectionViewController::deselect(const CategoryModel& pack, int cards)
{
    const auto found = std::find(categoriesIDs.begin(), categoriesIDs.end(), pack.id);
    if (found == categoriesIDs.end()) return;
    categoriesIDs.erase(found);
    numberCard -= cards;
    std::size_t budget = pack.data.size();
    for (auto entry = nameFiles.begin(); entry != nameFiles.end() && budget > 0;) {
        if (std::find(pack.data.begin(), pack.data.end(), *entry) != pack.data.end()) {
            entry = nameFiles.erase(entry);
            --budget;
        } else {
            ++entry;
        }
    }
}

// Derives the button's state entirely from the selection. Packs of 20 and 35 cards show "2 topics,
// 55 cards"; deselecting both brings the disabled look back.
void PackSelectionViewController::updatePlayButton()
{
    if (categoriesIDs.empty()) {
        playButton()->showDisabled();
    } else {
        playButton()->showEnabled(static_cast<int>(categoriesIDs.size()), numberCard);
    }
}

void PackSelectionViewController::play()
{
    // The button sends taps in its disabled look too, so an empty selection is turned away here.
    if (categoriesIDs.empty() || !makeCardScreen) return;
    auto* navigation = navigationController();
    if (!navigation) return;
    auto card = makeCardScreen(nameFiles, isZarvish_, static_cast<int>(categoriesIDs.size()));
    // A factory may return null, in which case nothing is pushed and the selection stays as it is.
    if (card) navigation->push(std::move(card), platform::Animated::Yes);
}
