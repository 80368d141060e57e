#include "Platform/UI/Core/Application.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/UI/Core/Window.h"

namespace platform {

namespace {
}  // namespace

std::vector<Window*> WindowScene::windows() const
{
    return Window::windows();
}

Application& Application::shared()
{
    return SharedInstances::get<Application>([] { return std::make_shared<Application>(); });
}

void Application::launch()
{
    if (launched_) return;
    launched_ = true;
    if (delegate_) delegate_->didFinishLaunching();
}

void Application::becomeActive()
{
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive();
    didBecomeActive_.accept(Unit{});
}

void Application::enterBackground()
{
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground();
    didEnterBackground_.accept(Unit{});
}

bool Application::openUrl(const Url& url)
{
    // Without a delegate the URL counts as not accepted.
    return delegate_ && delegate_->openUrl(url);
}

bool Application::openFile(const std::filesystem::path& path)
{
    return delegate_ && delegate_->openFile(path);
}

std::vector<std::shared_ptr<WindowScene>> Application::connectedScenes() const
{
    return {scene_};
}

}  // namespace platform
