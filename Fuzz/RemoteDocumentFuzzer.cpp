// A remote configuration answer, and the cache file that keeps answers across launches.
#include "FuzzSupport.h"
#include "Platform/RemoteConfig/RemoteConfigCache.h"
#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

// One input plays both roles: first the answer parsed in memory, then the content of the cache
// file on disk.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto input = fuzzing::text(data, size);
    std::string error;
    const auto values = platform::RemoteConfigDocumentClient::parseDocument(input, error);
    // A refusal has to leave its reason in `error`.
    if (!values && error.empty()) std::abort();

    const platform::RemoteConfigCache cache(fuzzing::writeScratch("RemoteConfigCache.json", input));
    // Whatever loads must survive a save and a second load with equal `fetched` and `active`; an
    // input that does not load ends the run quietly.
    if (const auto contents = cache.load("http://127.0.0.1/config")) {
        if (!cache.save(*contents)) std::abort();
        const auto again = cache.load("http://127.0.0.1/config");
        if (!again || again->fetched != contents->fetched || again->active != contents->active) std::abort();
    }
    return 0;
}
