#include "BenchmarkApplication.h"

#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "App/AppDelegate.h"
#include "Platform/Automation/AutomationSession.h"
#include "Platform/Launcher/ApplicationLauncher.h"
#include "Platform/UI/Core/Window.h"

using platform::AutomationSession;
using platform::ViewQuery;

namespace {

AutomationSession* current = nullptr;
bool lost = false;

// Virtual milliseconds: the pause after a tap or an arrival, the interval between looks at the top
// screen, and the limit of one wait.
constexpr long long kSettle = 600;
constexpr long long kStep = 250;
constexpr long long kLongestWait = 20000;

bool waitFor(const std::string& screen)
{
    for (long long waited = 0; waited <= kLongestWait; waited += kStep) {
        if (BenchmarkApplication::topScreen() == screen) {
            BenchmarkApplication::advance(kSettle);
            return true;
        }
        BenchmarkApplication::advance(kStep);
    }
    std::cerr << "zarvish_benchmarks: " << screen << " did not show (" << BenchmarkApplication::topScreen()
              << " on top, " << current->screens()["presented"].dump() << " presented)\n";
    lost = true;
    return false;
}

bool tap(const ViewQuery& query)
{
    const auto answer = current->tap(query);
    BenchmarkApplication::advance(kSettle);
    // An answer that is ok but has no hit counts as a failure.
    return answer.value("ok", false) && !answer.value("hit", nlohmann::json()).is_null();
}

bool tapItem(const char* type, int item)
{
    const auto answer = current->find(ViewQuery::byType(type));
    for (const auto& node : answer.value("views", nlohmann::json::array())) {
        if (node.value("index", -1) != item) continue;
        const auto& frame = node["frame"];
        // The frame is x, y, width, height, and the tap goes to its centre: 16, 100, 80, 40 gives
        // 56, 120.
        current->tap(platform::Point{frame[0].get<double>() + frame[2].get<double>() / 2,
                                     frame[1].get<double>() + frame[3].get<double>() / 2});
        BenchmarkApplication::advance(kSettle);
        return true;
    }
    return false;
}

// Whether a view answering `query` is on screen.
bool shows(const ViewQuery& query)
{
    const auto found = current->find(query);
    for (const auto& view : found["views"]) {
        if (!view.value("hidden", false)) return true;
    }
    return false;
}

}  // namespace

int BenchmarkApplication::run(int argc, char** argv, const std::function<void()>& body)
{
    QTemporaryDir tourFolder;
    // These strings own the characters that the argument array points to, so they must outlive the
    // call below.
    std::string folder = tourFolder.path().toStdString();
    std::string program = argc > 0 ? argv[0] : "zarvish_benchmarks";
    std::string tourFlag = "--tour";
    std::vector<char*> arguments{program.data(), tourFlag.data(), folder.data(), nullptr};
    return platform::runApplication(
        3, arguments.data(), [] { return std::make_shared<AppDelegate>(); },
        [&](AutomationSession& session, const std::filesystem::path&) {
            current = &session;
            body();
            current = nullptr;
        });
}

AutomationSession& BenchmarkApplication::session()
{
    return *current;
}

platform::Window& BenchmarkApplication::window()
{
    return *current->keyWindow();
}

void BenchmarkApplication::advance(long long milliseconds)
{
    current->advance(milliseconds);
}

std::string BenchmarkApplication::topScreen()
{
    const auto stack = current->screens()["stack"];
    return stack.empty() ? std::string() : stack.back().get<std::string>();
}

bool BenchmarkApplication::showHome()
{
    if (topScreen() == "TabBarViewController") return true;
    // Back, then "Yes" to the quit question; an ad or another question in the way is
    // closed first, and a back button held while the screen waits is tapped again.
    for (int attempt = 0; attempt < 8 && topScreen() == "CardViewController"; ++attempt) {
        if (shows(ViewQuery::byId("ratingOpacityButton"))) {
            closePresented();
        } else if (current->screens()["presented"].empty()) {
            tap(ViewQuery::byId("backViewButton"));
        } else if (!current->find(ViewQuery::byText("Yes"))["views"].empty()) {
            tap(ViewQuery::byText("Yes"));
        } else {
            closePresented();
        }
        advance(kSettle);
    }
    if (topScreen() == "TabBarViewController") return waitFor("TabBarViewController");
    for (long long waited = 0;
         waited <= kLongestWait && topScreen() != "OnBoardingViewController" && topScreen() != "TabBarViewController";
         waited += kStep) {
        advance(kStep);
    }
    if (topScreen() == "OnBoardingViewController") {
        advance(kSettle);
        for (int page = 0; page < 3; ++page) tap(ViewQuery::byId("continueButton"));
    }
    return waitFor("TabBarViewController");
}

bool BenchmarkApplication::showGame()
{
    if (topScreen() == "CardViewController") return true;
    if (!showHome()) return false;
    for (int item = 0; item < 4; ++item) tapItem("CategoryCollectionViewCell", item);
    if (!tap(ViewQuery::byId("playButton"))) std::cerr << "zarvish_benchmarks: no play button\n";
    BenchmarkApplication::closePresented();
    return waitFor("CardViewController");
}

bool BenchmarkApplication::closePresented()
{
    bool closed = false;
    // The game's own rating question lies over everything, alerts included.
    if (shows(ViewQuery::byId("ratingOpacityButton"))) {
        tap(ViewQuery::byText("No, thanks"));
        closed = true;
    }
    for (int attempt = 0; attempt < 5 && !current->screens()["presented"].empty(); ++attempt) {
        if (!current->find(ViewQuery::byId("adCloseButton"))["views"].empty()) {
            current->tap(ViewQuery::byId("adCloseButton"));
        } else {
            // An alert's answer that keeps things as they are: "No" (the rating question,
            // the quit question), else "OK".
            const bool no = !current->find(ViewQuery::byText("No"))["views"].empty();
            current->tap(no ? ViewQuery::byText("No") : ViewQuery::byText("OK"));
        }
        advance(kSettle);
        closed = true;
    }
    return closed;
}

bool BenchmarkApplication::lostAScreen()
{
    return lost;
}
