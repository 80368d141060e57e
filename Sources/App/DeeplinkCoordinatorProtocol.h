#pragma once

#include "Platform/Foundation/Url.h"

class DeeplinkCoordinatorProtocol {
public:
    virtual ~DeeplinkCoordinatorProtocol() = default;
    // Answers whether a handler accepted the URL.
    virtual bool handleURL(const platform::Url& url) = 0;
};
