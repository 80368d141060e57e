#pragma once

#include <memory>

#include "App/DeeplinkCoordinatorProtocol.h"
#include "App/OwnPackImporter.h"
#include "Platform/Rx/DisposeBag.h"
#include "Platform/UI/Core/ApplicationDelegate.h"
#include "Platform/UI/Core/Window.h"

// The application's delegate: the launch, the return to the foreground, the move to the
// background and incoming URLs.
class AppDelegate final : public platform::ApplicationDelegate {
public:
    bool didFinishLaunching() override;
    void didBecomeActive() override;
    void didEnterBackground() override;
    bool openUrl(const platform::Url& url) override;
    // A pack file of the player's own (OwnPackImporter).
    bool openFile(const std::filesystem::path& path) override;

    // The application's only window, built at launch.
    std::shared_ptr<platform::Window> window;
    // Built with the window.
    std::unique_ptr<OwnPackImporter> ownPackImporter;
    // Built on the first incoming URL and kept for the process.
    std::unique_ptr<DeeplinkCoordinatorProtocol> deeplinkCoordinator;
    // The app-open requests made on becoming active.
    platform::DisposeBag disposeBag;
};
