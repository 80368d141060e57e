#include "Platform/Desktop/StoreReview.h"

#include <algorithm>
#include <memory>

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Screens/AlertController.h"

namespace platform {

namespace {

constexpr const char* kRecordFile = "store_review.json";

// The screen a prompt goes over: the key window's root, or what it presents, outermost last.
ViewController* presentingScreen(const WindowScene& scene)
{
    Window* window = Window::keyWindow();
    if (!window) {
        const auto windows = scene.windows();
        if (windows.empty()) return nullptr;
        window = windows.front();
    }
    ViewController* screen = rootViewController(*window);
    while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
    return screen;
}

}  // namespace

StoreReview& StoreReview::shared()
{
    return SharedInstances::get<StoreReview>([] { return std::shared_ptr<StoreReview>(new StoreReview()); });
}

StoreReview::StoreReview() = default;

std::filesystem::path StoreReview::recordPath()
{
    return AppPaths::dataDirectory() / kRecordFile;
}

std::vector<std::int64_t> StoreReview::promptDates() const
{
    const auto path = recordPath();
    if (!pathExists(path)) return {};
    std::string problem;
    // A few dates: anything much larger was not written by this application.
    const auto text = readFile(path, 64 * 1024, &problem);
    auto decoded =
        text ? decodeJson(*text,
                          [](const JsonReader& reader) {
                              return reader.array([](const JsonReader& date) { return date.integer(); });
                          })
             : Decoded<std::vector<std::int64_t>>(DecodingError{problem.empty() ? "unreadable file" : problem});
    if (!decoded) {
        Console::print("StoreReview: ignoring the unreadable prompt record " + path.string() + ": " +
                       decoded.error().description);
        return {};
    }
    return std::move(decoded).value();
}

void StoreReview::storePromptDates(const std::vector<std::int64_t>& dates) const
{
    if (!savesFiles()) return;
    std::string error;
    if (!writeFileAtomically(recordPath(), nlohmann::json(dates).dump(), &error)) {
        Console::print("StoreReview: could not store the prompt record: " + error);
    }
}

void StoreReview::requestReview(const WindowScene& scene)
{
    if (RecordingServices::shared().isRecording()) {
        ++RecordingServices::shared().reviewRequests;
        return;
    }

    const std::int64_t now = Clock::current().wallSeconds();
    auto dates = promptDates();
    std::erase_if(dates, [now](std::int64_t date) { return date <= now - kPeriodSeconds || date > now; });
    if (static_cast<int>(dates.size()) >= kMaximumPrompts) return;

    ViewController* screen = presentingScreen(scene);
    if (!screen) return;

    auto alert = std::make_shared<AlertController>("Enjoying " + Bundle::main().displayName() + "?",
                                                   "Tap Rate to write a review in the store.");
    alert->addAction({"Not Now", AlertActionStyle::Cancel, {}});
    alert->addAction({"Rate", AlertActionStyle::Default, [] {
                          const auto url = DeploymentSettings::string("StoreWriteReviewURL");
                          if (!url || url->empty()) {
                              Console::print("StoreReview: no \"StoreWriteReviewURL\" is set");
                              return;
                          }
                          UrlOpener::shared().open(*url);
                      }});
    const std::weak_ptr<ViewController> shown = alert;
    screen->present(alert, Animated::Yes);
    if (screen->presentedViewController() != shown.lock().get()) return;  // refused

    dates.push_back(now);
    storePromptDates(dates);
}

}  // namespace platform
