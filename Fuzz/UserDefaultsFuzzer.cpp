// The settings store opened on whatever file it finds: it reads, takes a write and reads
// its own file back with every string value and every foreign member as it was.
#include "FuzzSupport.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto folder = fuzzing::scratchFolder() / "store";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    const auto file = folder / "UserDefaults.json";
    if (!platform::writeFileAtomically(file, fuzzing::text(data, size))) std::abort();

    platform::UserDefaults store(file);
    const auto before = store.values();
    store.set("true", "isSpeak");
    platform::UserDefaults reopened(file);
    auto expected = before;
    expected.insert_or_assign("isSpeak", "true");
    if (reopened.values() != expected) std::abort();
    return 0;
}
