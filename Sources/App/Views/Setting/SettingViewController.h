#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Bases/BaseViewController.h"
#include "App/Views/NavHeader.h"
#include "App/Views/Setting/AboutModel.h"
#include "App/Views/Setting/AppModel.h"
#include "App/Views/Setting/SettingViewModel.h"
#include "Platform/Desktop/StoreProductSheet.h"
#include "Platform/UI/Graphics/BezierPath.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Lists/TableView.h"
#include "Services/AdsConfigModel.h"
#include "Services/MailController.h"

// The settings screen: one grouped list under a header with a back button, in three
// groups: "APP" (the row that opens the icon chooser), "OUR APPS" (the maker's other
// applications, each opening its store sheet) and "ABOUT" (web pages, sharing the
// application, the support mail). The last two come from "our_app" and "abouts", read
// once while the view is set up; a missing or malformed file leaves its group empty
// under its header. The banner slot sits between the header and the list while banners
// are on, following each ads configuration value.
class SettingViewController : public BaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::StoreProductSheetDelegate {
public:
    enum class Group { App = 0, OurApps = 1, About = 2 };
    // What a tap on an "ABOUT" row does.
    enum class AboutAction { OpenWebPage, ShareApplication, ContactSupport };

    static constexpr double kRowHeight = 60;
    static constexpr double kHeaderHeight = 50;
    static constexpr double kCornerRadius = 15;

    SettingViewController();

    [[nodiscard]] std::string typeName() const override { return "SettingViewController"; }

    // A non-empty `link` opens the page wherever the row is; an empty one shares the
    // application in the first row and writes to support in any other.
    [[nodiscard]] static AboutAction aboutAction(const AboutModel& about, int row);
    // The corners a row rounds by its position in a group of `rowCount` rows: the first
    // its top two, the last (when not also the first) its bottom two, "APP"'s all four;
    // nothing: square.
    [[nodiscard]] static std::optional<platform::RectCorner> roundedCorners(int section, int row, int rowCount);
    // The header texts, by group.
    [[nodiscard]] static const char* headerText(int section);

    const std::shared_ptr<platform::TableView>& settingTableView();
    const std::shared_ptr<NavHeader>& navHeader();

    std::shared_ptr<SettingViewModel> settingViewModel;
    std::shared_ptr<SettingViewModel> viewModel;
    MailController& mailController;
    std::vector<AboutModel> abouts;
    std::vector<AppModel> ourApps;

    // --- The list -------------------------------------------------------------------------
    [[nodiscard]] int numberOfSections(platform::TableView& tableView) override;
    [[nodiscard]] int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    [[nodiscard]] std::shared_ptr<platform::TableViewCell> cellForRowAt(platform::TableView& tableView,
                                                                        platform::IndexPath indexPath) override;
    [[nodiscard]] std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                                         int section) override;
    void willDisplay(platform::TableView& tableView, platform::TableViewCell& cell,
                     platform::IndexPath indexPath) override;
    void didSelectRowAt(platform::TableView& tableView, platform::IndexPath indexPath) override;

    void productSheetDidFailToLoad(platform::StoreProductSheet& sheet,
                                   const std::optional<std::string>& error) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    void loadLists();
    void openOurApp(std::size_t index);
    void openAbout(std::size_t index);
    [[nodiscard]] std::weak_ptr<SettingViewController> weakSelf();

    std::shared_ptr<platform::TableView> settingTableView_;
    std::shared_ptr<NavHeader> navHeader_;
    platform::Constraint tableTopConstraint_;
};
