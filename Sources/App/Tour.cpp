#include "App/Tour.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "Platform/Ads/ConsentForm.h"
#include "Platform/Ads/ConsentInformation.h"
#include "Platform/Ads/FullScreenAdViewController.h"
#include "Platform/Automation/AutomationSession.h"
#include "Services/CategoryModel.h"

using platform::AutomationSession;
using platform::ViewQuery;

namespace {

// Passes after each successful tap, and after swipes where the script asks for it.
constexpr platform::Milliseconds kSettle = 600;
constexpr platform::Milliseconds kStep = 250;
constexpr platform::Milliseconds kLongestWait = 20000;
// Bounds each of the two open-ended swipe loops, which otherwise end on what appears on screen.
constexpr int kMostSwipes = 400;

// Wraps the session for the script: it numbers the shots, reports failures on standard error and
// turns the session's JSON answers into plain results.
class Tour {
public:
    Tour(AutomationSession& session, std::filesystem::path dir) : session_(session), dir_(std::move(dir)) {}

    void shoot(const std::string& name)
    {
        ++shots_;
        // Pads to two digits so that file names sort in the order taken: shot 3 gives "03-" and
        // shot 12 gives "12-". The counter has already moved, so a failed shot leaves a gap in the
        // numbers.
        const std::string prefix = (shots_ < 10 ? "0" : "") + std::to_string(shots_) + "-";
        const auto path = dir_ / (prefix + name + ".png");
        const auto answer = session_.screenshot(path);
        if (!answer.value("ok", false)) report("screenshot " + path.string(), answer);
    }

    void advance(platform::Milliseconds ms) { session_.advance(ms); }

    bool tap(const ViewQuery& query)
    {
        const auto answer = session_.tap(query);
        // An accepted request can still have touched nothing, in which case "hit" is null or
        // absent; that counts as a failure, and no time passes.
        if (!answer.value("ok", false) || answer.value("hit", nlohmann::json()).is_null()) {
            report("tap " + query.description(), answer);
            return false;
        }
        advance(kSettle);
        return true;
    }

    // Taps the centre of the list cell of `type` that shows item `item`.
    bool tapItem(const char* type, int item)
    {
        const auto answer = session_.find(ViewQuery::byType(type));
        for (const auto& node : answer.value("views", nlohmann::json::array())) {
            // A view without an index reads as -1 and so matches no real item.
            if (node.value("index", -1) != item) continue;
            const auto& frame = node["frame"];
            // The frame is read as x, y, width, height: for 10, 20, 100, 40 the tap lands at 60,
            // 40. The result `true` says that the cell was found.
            session_.tap(platform::Point{frame[0].get<double>() + frame[2].get<double>() / 2,
                                         frame[1].get<double>() + frame[3].get<double>() / 2});
            advance(kSettle);
            return true;
        }
        std::cerr << "zarvish tour: no " << type << " shows item " << item << "\n";
        return false;
    }

    [[nodiscard]] bool exists(const ViewQuery& query)
    {
        const auto answer = session_.find(query);
        // The test of "ok" comes first because a failed answer need not contain "views". Hidden
        // views that the query finds count as existing; use `shown` where that matters.
        return answer.value("ok", false) && !answer["views"].empty();
    }

    // Whether the first view matching `query` is there and not hidden itself.
    [[nodiscard]] bool shown(const ViewQuery& query)
    {
        const auto answer = session_.find(query);
        if (!answer.value("ok", false) || answer["views"].empty()) return false;
        return !answer["views"][0].value("hidden", false);
    }

    [[nodiscard]] std::string topScreen() const
    {
        const auto stack = session_.screens()["stack"];
        // An empty stack gives an empty name, which equals none of the screens the script waits
        // for.
        return stack.empty() ? std::string() : stack.back().get<std::string>();
    }

    // Lets time pass until `done`, at most kLongestWait.
    bool waitUntil(const std::function<bool()>& done, const std::string& what)
    {
        // Checks before letting any time pass, so a condition that already holds costs nothing.
        // The checks fall at 0, 250, 500 and so on up to 20000 milliseconds, 81 in all.
        for (platform::Milliseconds waited = 0; waited <= kLongestWait; waited += kStep) {
            if (done()) return true;
            advance(kStep);
        }
        std::cerr << "zarvish tour: gave up waiting for " << what << "\n";
        return false;
    }

private:
    static void report(const std::string& what, const nlohmann::json& answer)
    {
        std::cerr << "zarvish tour: " << what << " failed: " << answer.dump() << "\n";
    }

    AutomationSession& session_;
    std::filesystem::path dir_;
    int shots_ = 0;
};

// Asks for consent as the countdown splash does, from the front-most screen.
void showConsentForm()
{
    platform::ConsentInformation::shared().requestConsentInfoUpdate({}, [](std::optional<platform::AdError> error) {
        if (error) {
            std::cerr << "zarvish tour: no consent form: " << error->localizedDescription << "\n";
            return;
        }
        // The presenting screen is looked up when the answer arrives, not when the request is
        // made, so the form goes over whatever is in front by then.
        platform::ConsentForm::loadAndPresentIfRequired(platform::FullScreenAdViewController::frontMostScreen(),
                                                        [](std::optional<platform::AdError>) {});
    });
}

ViewQuery typed(const char* type, std::size_t index)
{
    return ViewQuery::byType(type, index);
}

// A pack of a player's own, written where a player would keep it, in three scripts.
std::filesystem::path writeOwnPack(const std::filesystem::path& dir)
{
    const auto file = dir / "own-pack.txt";
    std::ofstream(file) << "# a pack of one's own\n"
                           "Noche 🌙 ليلة 夜\n"
                           "mode: zarvish\n"
                           "has danced 💃 until sunrise\n"
                           "قال نعم للمغامرة\n"
                           "已经去过长城\n";
    return file;
}

// The home with a pack of one's own under "My packs", and the tile's context menu.
void tourOwnPack(Tour& tour, AutomationSession& session, const std::filesystem::path& dir)
{
    const auto file = writeOwnPack(dir);
    session.drop(file);
    std::filesystem::remove(file);
    tour.advance(kSettle);
    session.wheel({0, 3000}, ViewQuery::byId("categoriesCollectionView"));
    tour.advance(kSettle);
    tour.shoot("home-own-pack");

    // The keyboard's way to the tile, past the bundled ones, then its menu.
    const auto bundled = CategoryModel::loadList("zarvish_pack").value_or(std::vector<CategoryModel>{}).size();
    for (std::size_t step = 0; step <= bundled; ++step) session.key({platform::Key::Tab, platform::KeyModifiers::None});
    session.key({platform::Key::Menu, platform::KeyModifiers::None});
    tour.advance(kSettle);
    if (tour.exists(ViewQuery::byId("contextMenu"))) {
        tour.shoot("own-pack-menu");
        session.key({platform::Key::Escape, platform::KeyModifiers::None});
        tour.advance(kSettle);
    } else {
        std::cerr << "zarvish tour: no context menu over the own pack\n";
    }
}

}  // namespace

void runTour(AutomationSession& session, const std::filesystem::path& dir)
{
    Tour tour(session, dir);

    tour.advance(100);
    tour.shoot("root");

    if (tour.waitUntil([&] { return tour.topScreen() == "OnBoardingViewController"; }, "the onboarding")) {
        tour.advance(kSettle);
        for (int page = 1; page <= 3; ++page) {
            tour.shoot("onboarding-" + std::to_string(page));
            tour.tap(ViewQuery::byId("continueButton"));
        }
    }
    tour.waitUntil([&] { return tour.topScreen() == "TabBarViewController"; }, "the home");
    tour.advance(kSettle);
    tour.shoot("home-zarvish");

    tour.tap(typed("TabBarButton", 1));
    tour.shoot("home-tessarin");
    tour.tap(typed("TabBarButton", 0));

    // Two packs of the first row: a deck small enough to be swiped out.
    tour.tapItem("CategoryCollectionViewCell", 1);
    tour.tapItem("CategoryCollectionViewCell", 2);
    tour.shoot("home-selected");

    if (!tour.tap(ViewQuery::byId("playButton"))) return;
    tour.waitUntil([&] { return tour.topScreen() == "CardViewController"; }, "the card screen");
    tour.advance(kSettle);
    tour.shoot("card-first");

    for (int swipe = 0; swipe < 3; ++swipe) {
        session.swipe(platform::SwipeDirection::Left);
        tour.advance(kSettle);
    }
    tour.shoot("card-after-swipes");

    // Phones joining: the corner with the address's QR code, over the game.
    if (const auto party = session.perform({{"cmd", "party"}, {"state", "on"}}); party.value("ok", false)) {
        tour.advance(kSettle);
        tour.shoot("party");
        (void)session.perform({{"cmd", "party"}, {"state", "off"}});
        tour.advance(kSettle);
    } else {
        std::cerr << "zarvish tour: party on failed: " << party.dump() << "\n";
    }

    // The swipe cadence brings an interstitial.
    for (int swipe = 0; swipe < kMostSwipes && !tour.exists(ViewQuery::byId("adCloseButton")); ++swipe) {
        if (!session.screens()["presented"].empty()) break;
        session.swipe(platform::SwipeDirection::Left);
        tour.advance(kSettle);
    }
    if (tour.exists(ViewQuery::byId("adCloseButton"))) {
        tour.advance(kSettle);
        tour.shoot("interstitial");
        tour.tap(ViewQuery::byId("adCloseButton"));
        // The card screen keeps its cards covered until 2 seconds after the request.
        tour.advance(2000);
    }

    if (tour.tap(ViewQuery::byId("backViewButton"))) {
        tour.shoot("quit-alert");
        tour.tap(ViewQuery::byText("No"));
    }

    const ViewQuery outOfCards = ViewQuery::byText("Out of cards?");
    bool ratingShot = false;
    for (int swipe = 0; swipe < kMostSwipes && !tour.exists(outOfCards); ++swipe) {
        // Anything shown over the game on the way (a rating prompt, an ad) is closed first.
        if (tour.shown(ViewQuery::byId("ratingOpacityButton"))) {
            if (!ratingShot) tour.shoot("rating-popup");
            ratingShot = true;
            if (!tour.tap(ViewQuery::byText("No, thanks"))) break;
        } else if (session.screens()["presented"].empty()) {
            session.swipe(platform::SwipeDirection::Left);
        } else if (tour.exists(ViewQuery::byId("adCloseButton"))) {
            tour.advance(kSettle);
            tour.tap(ViewQuery::byId("adCloseButton"));
            tour.advance(2000);
        } else if (!tour.tap(ViewQuery::byType("Button"))) {
            break;
        }
        tour.advance(kSettle);
    }
    if (tour.exists(outOfCards)) {
        tour.shoot("out-of-cards");
    } else {
        std::cerr << "zarvish tour: the deck did not run out\n";
        return;
    }
    if (!tour.tap(ViewQuery::byText("Yes"))) return;
    tour.waitUntil([&] { return tour.topScreen() == "TabBarViewController"; }, "the home after the game");
    // A time-gated interstitial may come with a screen that appears; it is closed first.
    const auto closeAnyAd = [&] {
        tour.advance(2000);
        if (tour.exists(ViewQuery::byId("adCloseButton"))) tour.tap(ViewQuery::byId("adCloseButton"));
        tour.advance(kSettle);
    };
    closeAnyAd();

    // The settings screen and what it opens.
    if (tour.tap(ViewQuery::byId("settingsButton"))) {
        tour.waitUntil([&] { return tour.topScreen() == "SettingViewController"; }, "the settings screen");
        closeAnyAd();
        tour.shoot("settings");

        if (tour.tap(ViewQuery::byText("Change app icon"))) {
            closeAnyAd();
            tour.shoot("app-icons");
            tour.tap(ViewQuery::byId("backButton"));
            closeAnyAd();
        }
        if (tour.tapItem("OurAppItemViewCell", 0)) {
            tour.advance(kSettle);
            tour.shoot("store-sheet");
            tour.tap(ViewQuery::byText("Done"));
        }
        // On a short screen the last rows are below the fold.
        if (!tour.exists(ViewQuery::byText("Contact Support"))) {
            session.swipe(platform::SwipeDirection::Up, ViewQuery::byId("settingTableView"));
            tour.advance(1500);
        }
        if (tour.tap(ViewQuery::byText("Contact Support"))) {
            tour.advance(kSettle);
            tour.shoot("support-mail");
            tour.tap(ViewQuery::byText("Cancel"));
        }
        tour.tap(ViewQuery::byId("backButton"));
        tour.waitUntil([&] { return tour.topScreen() == "TabBarViewController"; }, "the home again");
        closeAnyAd();
    }

    // The ads: the consent form as the countdown splash would ask, the banner of the home,
    // and the app-open ad of a return to the application.
    showConsentForm();
    tour.advance(kSettle);
    tour.shoot("consent-form");
    tour.tap(ViewQuery::byText("Do not consent"));
    tour.shoot("home-banner");
    session.app("background");
    session.app("active");
    tour.advance(kSettle);
    if (tour.exists(ViewQuery::byId("adCloseButton"))) {
        tour.shoot("app-open-ad");
        tour.tap(ViewQuery::byId("adCloseButton"));
    } else {
        std::cerr << "zarvish tour: no app-open ad on the return\n";
    }

    tourOwnPack(tour, session, dir);
}
