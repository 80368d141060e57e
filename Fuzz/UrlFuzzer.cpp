// URLs as the platform hands them over, and the deep links the application accepts.
#include "App/BlogsDeeplinkHandler.h"
#include "App/DeeplinkCoordinator.h"
#include "FuzzSupport.h"
#include "Platform/Foundation/Url.h"

// Text that is no URL ends the run early; a parsed one has its parts read and is then offered to
// the deep link handlers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto url = platform::Url::parse(fuzzing::text(data, size));
    if (!url) return 0;
    (void)url->scheme();
    (void)url->host();
    (void)url->path();
    (void)url->query();
    std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
    // The weak pointer owns nothing, so locking it gives null: links are handled with no screen
    // present.
    handlers.push_back(std::make_unique<BlogsDeeplinkHandler>(std::weak_ptr<platform::ViewController>()));
    DeeplinkCoordinator coordinator(std::move(handlers));
    (void)coordinator.handleURL(*url);
    return 0;
}
