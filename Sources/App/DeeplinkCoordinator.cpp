/*
 * Routes a URL to at most one handler: the scan stops at the first acceptance, so list order sets
 * priority.
 */
#include "App/DeeplinkCoordinator.h"

DeeplinkCoordinator::DeeplinkCoordinator(std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers_)
    : handlers(std::move(handlers_))
{
}

bool DeeplinkCoordinator::handleURL(const platform::Url& url)
{
    for (const auto& handler : handlers) {
        if (handler->canOpenURL(url)) {
            handler->openURL(url);
            return true;
        }
    }
    return false;
}
