#pragma once

#include <functional>
#include <memory>

#include "App/Bases/BaseViewController.h"
#include "App/Bases/BaseViewModel.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/UI/Controls/Label.h"

class RootViewModel : public BaseViewModel {};
class OnBoardingViewModel;

// The first screen: the launch picture while the remote values arrive, then the route
// to the onboarding (first run) or the home. It routes once; if the values take longer
// than the deployment setting "RemoteConfigWaitSeconds" (default 5), it routes with what
// it has.
class RootViewController : public BaseViewController {
public:
    RootViewController();
    ~RootViewController() override;

    [[nodiscard]] std::string typeName() const override { return "RootViewController"; }

    const std::shared_ptr<platform::ImageView>& splashImage();
    const std::shared_ptr<platform::Label> hagtagLable = std::make_shared<platform::Label>();
    RootViewModel viewModel;
    std::shared_ptr<OnBoardingViewModel> obViewModel;

    // The screens the routing pushes, supplied by whoever builds the root screen.
    using ScreenFactory = std::function<std::shared_ptr<platform::ViewController>()>;
    ScreenFactory makeOnboarding;
    ScreenFactory makeHome;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void preload();
    void route();

    std::shared_ptr<platform::ImageView> splashImage_;
    bool routed_ = false;
    platform::TaskId waitLimitTask_ = 0;
};
