#pragma once

#include "Platform/Foundation/PlatformModule.h"
#include "Platform/Networking/HttpBackend.h"

namespace platform {

// The network module's backend: HTTP/1.1 on Qt's sockets, one connection per transfer.
class QtHttpBackend final : public HttpBackend {
public:
    std::unique_ptr<HttpSession> makeSession() override;
};

}  // namespace platform

// The module's entry (PlatformModule).
extern "C" __attribute__((visibility("default"))) void* zarvish_network_backend(const platform::ModuleHost* host);
