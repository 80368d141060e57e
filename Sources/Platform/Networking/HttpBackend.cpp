#include "Platform/Networking/HttpBackend.h"

#include "Platform/Foundation/PlatformModule.h"

namespace platform {

HttpBackend* HttpBackend::shared()
{
    return static_cast<HttpBackend*>(PlatformModule::backend(kModuleName, "nothing goes over the network"));
}

std::unique_ptr<HttpSession> HttpBackend::newSession()
{
    HttpBackend* backend = shared();
    return backend ? backend->makeSession() : nullptr;
}

}  // namespace platform
