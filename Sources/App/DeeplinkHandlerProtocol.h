#pragma once

#include "Platform/Foundation/Url.h"

// A handler of incoming URLs: the deep-link coordinator asks each in turn.
class DeeplinkHandlerProtocol {
public:
    virtual ~DeeplinkHandlerProtocol() = default;
    [[nodiscard]] virtual bool canOpenURL(const platform::Url& url) const = 0;
    virtual void openURL(const platform::Url& url) = 0;
};
