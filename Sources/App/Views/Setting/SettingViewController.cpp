#include "App/Views/Setting/SettingViewController.h"

#include "App/Bases/ViewHelpers.h"
#include "App/Views/Logo/ListLogoViewController.h"
#include "App/Views/Setting/AboutTableViewCell.h"
#include "App/Views/Setting/OurAppItemViewCell.h"
#include "Platform/Desktop/ShareSheet.h"
#include "Platform/Desktop/WebBrowser.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/RemoteConfigManager.h"

using platform::Color;
using platform::Constraint;
using platform::IndexPath;
using platform::RectCorner;
using platform::scaled;

namespace {
// In milliseconds: the throttle on the back button lets through at most one tap per window.
constexpr platform::Milliseconds kBackTapWindow = 300;
const Color kSeparatorColor = Color::hex(0x2D2D30);
const Color kHeaderTextColor = Color::white().withAlpha(0.5);
constexpr double kSeparatorInset = 16;
constexpr const char* kSeparatorIdentifier = "separator";

// The line at the top of every row but a group's first; made once per cell and kept
// through reuse.
platform::View& separatorOf(platform::TableViewCell& cell)
{
    // The identifier is how a reused cell's line is found again; without it each reuse would add
    // another line.
    for (const auto& child : cell.subviews()) {
        if (child->accessibilityIdentifier() == kSeparatorIdentifier) return *child;
    }
    auto separator = std::make_shared<platform::View>();
    separator->setBackgroundColor(kSeparatorColor);
    separator->setUserInteractionEnabled(false);
    separator->setAccessibilityIdentifier(kSeparatorIdentifier);
    // The reference is taken before the move, which leaves `separator` null; the cell then owns
    // the view.
    auto& added = *separator;
    cell.addSubview(std::move(separator));
    return added;
}
}  // namespace

// `viewModel` is copied from `settingViewModel`, so both point to one object. Members are
// initialised in the order the class declares them, so `settingViewModel` must stay declared
// first.
SettingViewController::SettingViewController()
    : settingViewModel(SettingViewModel::shared()),
      viewModel(settingViewModel),
      mailController(MailController::shared())
{
}

// Needs a controller already owned by a shared_ptr, so it can't be called from the constructor.
// Subscriptions capture the weak pointer because they live in the controller's own `disposeBag`; a
// strong one would keep the controller alive through itself.
std::weak_ptr<SettingViewController> SettingViewController::weakSelf()
{
    return std::static_pointer_cast<SettingViewController>(shared_from_this());
}

// --- Rules --------------------------------------------------------------------------------

SettingViewController::AboutAction SettingViewController::aboutAction(const AboutModel& about, int row)
{
    // The link is tested before the row, so a first row with a link opens its page. Among rows
    // without one, only the position decides: moving an entry in the list can turn sharing into
    // writing to support.
    if (!about.link.empty()) return AboutAction::OpenWebPage;
    return row == 0 ? AboutAction::ShareApplication : AboutAction::ContactSupport;
}

std::optional<RectCorner> SettingViewController::roundedCorners(int section, int row, int rowCount)
{
    // The order of the tests matters. In "ABOUT" with 4 rows, row 0 gets the top corners, rows 1
    // and 2 get nothing and row 3 gets the bottom ones. "APP" must be tested first, or its single
    // row would stop at the row 0 test and round only its top.
    if (section == static_cast<int>(Group::App)) return RectCorner::All;
    if (row == 0) return RectCorner::TopLeft | RectCorner::TopRight;
    if (row == rowCount - 1) return RectCorner::BottomLeft | RectCorner::BottomRight;
    return std::nullopt;
}

const char* SettingViewController::headerText(int section)
{
    // The case numbers are the values of Group, so a change to that enum has to be repeated here.
    switch (section) {
        case 0:
            return "APP";
        case 1:
            return "OUR APPS";
        case 2:
            return "ABOUT";
        default:
            return "";
    }
}

// --- Views --------------------------------------------------------------------------------

const std::shared_ptr<platform::TableView>& SettingViewController::settingTableView()
{
    // Made at the first call and returned by later ones, so set-up code can call the accessor
    // freely and always reaches the same table.
    if (!settingTableView_) {
        settingTableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Grouped);
        settingTableView_->setBackgroundColor(Color::clear());
        settingTableView_->setShowsVerticalScrollIndicator(false);
        settingTableView_->setRowHeight(kRowHeight);
        settingTableView_->setSectionHeaderHeight(kHeaderHeight);
        settingTableView_->setSectionFooterHeight(0);
        // Both cell classes are registered under the identifiers that cellForRowAt() dequeues by;
        // a new kind of row needs its own registration here.
        settingTableView_->registerCell<AboutTableViewCell>(AboutTableViewCell::kReuseIdentifier);
        settingTableView_->registerCell<OurAppItemViewCell>(OurAppItemViewCell::kReuseIdentifier);
        settingTableView_->setAccessibilityIdentifier("settingTableView");
    }
    return settingTableView_;
}

const std::shared_ptr<NavHeader>& SettingViewController::navHeader()
{
    if (!navHeader_) {
        navHeader_ = std::make_shared<NavHeader>();
        navHeader_->titleHeaderLabel->setText("Settings");
        navHeader_->setAccessibilityIdentifier("navHeader");
    }
    return navHeader_;
}

// --- Set-up -------------------------------------------------------------------------------

void SettingViewController::setupViews()
{
    BaseViewController::setupViews();
    const auto& root = view();
    const auto& margins = root->layoutMarginsGuide();

    // Subviews stack in the order they are added, so the background goes in first to stay behind
    // the rest.
    const auto& background = backgroundImageView();
    background->setImageNamed("image_bg2");
    root->addSubview(background);
    // Read once and passed to both banner calls, so the banner and the room made for it follow the
    // same configuration.
    const AdsConfigModel ads = RemoteConfigManager::shared().currentAdsConfig();
    setupBanner(ads);
    root->addSubview(settingTableView());
    root->addSubview(navHeader());

    // Kept in a member because the gap between header and list depends on the banner: 0 without
    // one, scaled(50) with one.
    tableTopConstraint_ = settingTableView()->topAnchor().equalTo(navHeader()->bottomAnchor());
    makeRoomForBanner({{tableTopConstraint_, 0, scaled(50)}}, ads);
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),

        navHeader()->topAnchor().equalTo(margins.topAnchor()),
        navHeader()->leadingAnchor().equalTo(root->leadingAnchor()),
        navHeader()->trailingAnchor().equalTo(root->trailingAnchor()),
        navHeader()->heightAnchor().equalToConstant(scaled(60)),

        tableTopConstraint_,
        settingTableView()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(16)),
        settingTableView()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(16)),
        settingTableView()->bottomAnchor().equalTo(root->bottomAnchor()),
    });

    // Converted from an owning pointer to this controller, one for each interface the table talks
    // to.
    const auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
    settingTableView()->setDataSource(std::shared_ptr<platform::TableViewDataSource>(self));
    settingTableView()->setDelegate(std::shared_ptr<platform::TableViewDelegate>(self));
    // Comes last: the reload inside needs the data source set just above.
    loadLists();
}

void SettingViewController::loadLists()
{
    // A list that fails to load becomes an empty vector, so the group has no rows and the other
    // groups are unaffected.
    ourApps = AppModel::loadList().value_or(std::vector<AppModel>{});
    abouts = AboutModel::loadList().value_or(std::vector<AboutModel>{});
    // Reloading waits until both vectors are replaced, so the row counts and the cells come from
    // the same data.
    settingTableView()->reloadData();
}

void SettingViewController::setupRx()
{
    BaseViewController::setupRx();
    const auto weak = weakSelf();

    navHeader()
        ->backButton->tapPublisher()
        .throttle(kBackTapWindow)
        .subscribe([weak](const platform::Unit&) {
            auto self = weak.lock();
            if (!self) return;
            if (auto* navigation = self->navigationController()) navigation->pop(platform::Animated::Yes);
        })
        .disposed(disposeBag);
    // Escape goes back as the back button does.
    addKeyCommand({platform::Key::Escape, platform::KeyModifiers::None, [weak] {
                       auto self = weak.lock();
                       return self && self->navHeader()->backButton->performTap();
                   }});

    followBannerConfig();
}

void SettingViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    showInterstitialAfterAppearing();
}

// --- The list -----------------------------------------------------------------------------

int SettingViewController::numberOfSections(platform::TableView&)
{
    // One for each Group value, counted even when a group has no rows, which is why its header
    // still shows.
    return 3;
}

int SettingViewController::numberOfRowsInSection(platform::TableView&, int section)
{
    // A section outside Group matches no case and gets the 0 below.
    switch (static_cast<Group>(section)) {
        case Group::App:
            return 1;
        case Group::OurApps:
            return static_cast<int>(ourApps.size());
        case Group::About:
            return static_cast<int>(abouts.size());
    }
    return 0;
}

std::shared_ptr<platform::TableViewCell> SettingViewController::cellForRowAt(platform::TableView& tableView,
                                                                             IndexPath indexPath)
{
    // Unsigned for the comparisons with size(): a negative item would become a huge number and
    // fail them.
    const auto row = static_cast<std::size_t>(indexPath.item);
    if (indexPath.section == static_cast<int>(Group::OurApps) && row < ourApps.size()) {
        auto cell = tableView.dequeueReusableCell<OurAppItemViewCell>(OurAppItemViewCell::kReuseIdentifier, indexPath);
        // If the typed dequeue gives nothing, the table still receives a cell for the identifier,
        // without an icon or text set here.
        if (!cell) return tableView.dequeueReusableCell(OurAppItemViewCell::kReuseIdentifier, indexPath);
        // A reused cell can still hold another row's values, so both fields are overwritten before
        // a new layout is requested.
        cell->icon = ourApps[row].thumb;
        cell->text = ourApps[row].name;
        cell->setNeedsLayout();
        return cell;
    }
    auto cell = tableView.dequeueReusableCell<AboutTableViewCell>(AboutTableViewCell::kReuseIdentifier, indexPath);
    if (!cell) return tableView.dequeueReusableCell(AboutTableViewCell::kReuseIdentifier, indexPath);
    // This row comes from no list, so its icon and text are fixed here; it shares the cell class
    // of the "ABOUT" rows.
    if (indexPath.section == static_cast<int>(Group::App)) {
        cell->icon = "icon_setting_star";
        cell->text = "Change app icon";
    } else if (row < abouts.size()) {
        cell->icon = abouts[row].icon;
        cell->text = abouts[row].name;
    }
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<platform::View> SettingViewController::viewForHeaderInSection(platform::TableView&, int section)
{
    // A new view is built on each call. The label starts 20 down and is 24 high, so it ends at 44
    // and leaves 6 of the 50-point header above the first row.
    auto header = std::make_shared<platform::View>();
    auto label = std::make_shared<platform::Label>(headerText(section));
    label->setFont(platform::Font::system(16, platform::FontWeight::Bold));
    label->setTextColor(kHeaderTextColor);
    label->setAccessibilityIdentifier("headerLabel");
    header->addSubview(label);
    Constraint::activate({
        label->leadingAnchor().equalTo(header->leadingAnchor()),
        label->topAnchor().equalTo(header->topAnchor(), 20),
        label->widthAnchor().equalTo(header->widthAnchor(), -32),
        label->heightAnchor().equalToConstant(24),
    });
    return header;
}

void SettingViewController::willDisplay(platform::TableView& tableView, platform::TableViewCell& cell,
                                        IndexPath indexPath)
{
    // Uses the same count the table is given, so the last row is recognised correctly after a
    // reload.
    const int rows = numberOfRowsInSection(tableView, indexPath.section);
    auto& separator = separatorOf(cell);
    // Set for every row, not just the first: a cell reused from row 0 arrives with its line
    // hidden.
    separator.setHidden(indexPath.item == 0);
    // The line is inset on both sides: in a table 343 wide it starts at 16 and is 343 - 32 = 311
    // wide.
    separator.setFrame({kSeparatorInset, 0, tableView.bounds().width() - 2 * kSeparatorInset, 1});
    // Keeps the line above any content the cell has added since the line was made.
    cell.bringSubviewToFront(separator);

    if (const auto corners = roundedCorners(indexPath.section, indexPath.item, rows)) {
        roundCorners(cell, *corners, kCornerRadius);
    } else {
        // A reused cell may still carry the mask of a rounded row, so a middle row has to clear it
        // to be square.
        cell.setMaskPath(std::nullopt);
    }
}

void SettingViewController::didSelectRowAt(platform::TableView& tableView, IndexPath indexPath)
{
    // Done before the action, so the row is not left highlighted under the screen or sheet that
    // opens.
    tableView.deselectRow(indexPath, platform::Animated::Yes);
    const auto row = static_cast<std::size_t>(indexPath.item);
    switch (static_cast<Group>(indexPath.section)) {
        case Group::App:
            if (auto* navigation = navigationController()) {
                navigation->push(std::make_shared<ListLogoViewController>(), platform::Animated::Yes);
            }
            break;
        case Group::OurApps:
            // The range checks here and below are what openOurApp() and openAbout() depend on;
            // neither checks its index.
            if (row < ourApps.size()) openOurApp(row);
            break;
        case Group::About:
            if (row < abouts.size()) openAbout(row);
            break;
    }
}

void SettingViewController::openOurApp(std::size_t index)
{
    auto sheet = std::make_shared<platform::StoreProductSheet>();
    // Set before loading starts, so that a failure has somewhere to be reported:
    // productSheetDidFailToLoad().
    sheet->delegate = std::static_pointer_cast<SettingViewController>(shared_from_this());
    sheet->loadProduct(ourApps[index].id);
    // The sheet is presented without waiting for the product to load.
    present(std::move(sheet), platform::Animated::Yes);
}

void SettingViewController::openAbout(std::size_t index)
{
    const auto& about = abouts[index];
    // The index doubles as the row, since the "ABOUT" rows follow `abouts` one to one.
    switch (aboutAction(about, static_cast<int>(index))) {
        case AboutAction::OpenWebPage:
            // A link that does not parse makes the tap do nothing.
            if (const auto url = platform::Url::parse(about.link))
                platform::WebBrowser::shared().open(url->absoluteString());
            break;
        case AboutAction::ShareApplication:
            platform::ShareSheet::shared().present({platform::DeploymentSettings::string("StorePageURL", "")},
                                                   view().get());
            break;
        case AboutAction::ContactSupport:
            contactSupport();
            break;
    }
}

void SettingViewController::productSheetDidFailToLoad(platform::StoreProductSheet&,
                                                      const std::optional<std::string>& error)
{
    // A failed load is only logged; a missing error text is replaced by a fixed one.
    platform::Console::print("Error loading product: " + error.value_or("Unknown error"));
}
