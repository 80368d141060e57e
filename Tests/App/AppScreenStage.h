#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/RemoteConfigManager.h"
#include "Support/FreshSharedInstances.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/ResourceFolder.h"
#include "Support/ScreenFixture.h"

// Hosts application screens for screen tests: a fresh data folder, optionally a resource
// folder of the test's own (else the shipped resources), the console captured, and a
// navigation container as the window's root. The shared instances are fresh when it
// begins; tear-down releases the screens first and then drops every shared instance.
class AppScreenStage {
public:
    // The shipped images the application's own views show, copied into a resource
    // folder of the test's own.
    static constexpr const char* kViewImages[] = {"icon_play_enable",     "icon_play_unable",
                                                  "icon_tool_check",      "icon_tool_settings",
                                                  "icon_pack_i",          "image_bg2",
                                                  "tabbar_zarvish_dark",  "tabbar_zarvish_light",
                                                  "tabbar_tessarin_dark", "tabbar_tessarin_light"};

    explicit AppScreenStage(bool ownResources = true)
    {
        if (!ownResources) return;
        resources.emplace();
        const std::filesystem::path shipped = std::filesystem::path(ZARVISH_RESOURCES_DIR) / "Images";
        std::filesystem::create_directories(resources->path() / "Images");
        for (const char* name : kViewImages) {
            const std::string file = std::string(name) + ".svg";
            std::filesystem::copy_file(shipped / file, resources->path() / "Images" / file);
        }
        platform::Bundle::reloadMain();
    }

    ~AppScreenStage()
    {
        screen.reset();
        platform::SharedInstances::resetForTesting();
    }

    // Shows `first` as the navigation container's root screen.
    std::shared_ptr<platform::NavigationController> show(std::shared_ptr<platform::ViewController> first)
    {
        navigation = std::make_shared<platform::NavigationController>(std::move(first));
        screen->setRoot(navigation);
        screen->advance(platform::NavigationController::kTransitionDuration);
        return navigation;
    }

    [[nodiscard]] testing_support::ScreenFixture& fixture() { return *screen; }

    FreshSharedInstances sharedInstances;
    IsolatedDataFolder data;
    std::optional<ResourceFolder> resources;
    platform::ConsoleCapture console;
    std::optional<testing_support::ScreenFixture> screen{std::in_place};
    std::shared_ptr<platform::NavigationController> navigation;
};
