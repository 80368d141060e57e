#pragma once

#include <memory>
#include <vector>

#include "App/DeeplinkCoordinatorProtocol.h"
#include "App/DeeplinkHandlerProtocol.h"

// Offers each incoming URL to its handlers in order; the first that can open it does.
class DeeplinkCoordinator final : public DeeplinkCoordinatorProtocol {
public:
    explicit DeeplinkCoordinator(std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers);

    bool handleURL(const platform::Url& url) override;

    const std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
};
