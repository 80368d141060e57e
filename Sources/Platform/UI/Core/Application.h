#pragma once

#include <memory>
#include <vector>

#include "Platform/Rx/PublishRelay.h"
#include "Platform/Rx/Unit.h"
#include "Platform/UI/Core/ApplicationDelegate.h"

namespace platform {

class Window;

enum class ApplicationState { Inactive, Active, Background };

// A scene with windows, as the application sees the place it is shown in. The desktop
// host has exactly one, holding every window.
class WindowScene {
public:
    [[nodiscard]] std::vector<Window*> windows() const;
};

// The running application: its delegate, its life-cycle state and the notifications
// screens listen to. Main thread only.
class Application {
public:
    // Built on first use, kept in SharedInstances (whose test hook forgets the delegate
    // and the state: a new process, as far as the application can tell).
    [[nodiscard]] static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] ApplicationDelegate* delegate() const { return delegate_.get(); }

    [[nodiscard]] ApplicationState state() const { return state_; }

    // The host reports the life cycle through these; each tells the delegate and then
    // posts the matching notification. Repeated reports of the same state do nothing.
    void launch();
    void becomeActive();
    void enterBackground();
    bool openUrl(const Url& url);
    bool openFile(const std::filesystem::path& path);

    // Fires after the delegate has handled each becoming active.
    [[nodiscard]] Observable<Unit> didBecomeActiveNotification() const { return didBecomeActive_.asObservable(); }
    [[nodiscard]] Observable<Unit> didEnterBackgroundNotification() const { return didEnterBackground_.asObservable(); }

    [[nodiscard]] std::vector<std::shared_ptr<WindowScene>> connectedScenes() const;

private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    PublishRelay<Unit> didBecomeActive_;
    PublishRelay<Unit> didEnterBackground_;
    std::shared_ptr<WindowScene> scene_ = std::make_shared<WindowScene>();
};

}  // namespace platform
