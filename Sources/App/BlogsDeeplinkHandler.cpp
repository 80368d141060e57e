#include "App/BlogsDeeplinkHandler.h"

#include "Platform/Foundation/DeploymentSettings.h"

BlogsDeeplinkHandler::BlogsDeeplinkHandler(std::weak_ptr<platform::ViewController> rootViewController_)
    : rootViewController(std::move(rootViewController_))
{
}

std::string BlogsDeeplinkHandler::deeplinkPrefix()
{
    return platform::DeploymentSettings::string("URLScheme", "zarvish") + "://home";
}

bool BlogsDeeplinkHandler::canOpenURL(const platform::Url& url) const
{
    return url.absoluteString().starts_with(deeplinkPrefix());
}

void BlogsDeeplinkHandler::openURL(const platform::Url& url)
{
    // Nothing to show yet: an accepted link opens the application where it is.
    (void)canOpenURL(url);
}
