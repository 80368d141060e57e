// Card files as the game reads them, from a real file in a real bundle.
#include "FuzzSupport.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Services/JsonManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    static const bool pointed = [] {
        platform::AppPaths::setResourcesDirectory(fuzzing::scratchFolder());
        platform::Bundle::reloadMain();
        return true;
    }();
    (void)pointed;
    fuzzing::writeScratch("cards.json", fuzzing::text(data, size));
    const auto cards = JsonManager::shared().loadJson("cards");
    (void)JsonManager::shared().cardCount(CategoryModel{"a", "A", {"cards", "cards"}, "t", ""});
    (void)cards;
    return 0;
}
