#include "Platform/Backends/Network/QtHttpBackend.h"

#include <algorithm>
#include <vector>

#include "Platform/Backends/Network/QtHttpTransfer.h"

namespace platform {

namespace {

class QtHttpSession final : public HttpSession {
public:
    ~QtHttpSession() override
    {
        for (const auto& weak : transfers_) {
            if (const auto transfer = weak.lock()) transfer->drop();
        }
    }

    std::shared_ptr<HttpTransfer> start(const HttpRequest& request) override
    {
        std::erase_if(transfers_, [](const auto& weak) { return weak.expired(); });
        auto transfer = std::make_shared<QtHttpTransfer>(request);
        transfers_.push_back(transfer);
        transfer->start();
        return transfer;
    }

private:
    std::vector<std::weak_ptr<QtHttpTransfer>> transfers_;
};

}  // namespace

std::unique_ptr<HttpSession> QtHttpBackend::makeSession()
{
    return std::make_unique<QtHttpSession>();
}

}  // namespace platform

void* zarvish_network_backend(const platform::ModuleHost* host)
{
    if (!host) return nullptr;
    static platform::QtHttpBackend backend;
    // Converted to the interface before it becomes void*, so the receiver must cast back to
    // HttpBackend and not to another type.
    return static_cast<platform::HttpBackend*>(&backend);
}
