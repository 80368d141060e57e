// One line of the automation driver's protocol, parsed as the session parses it: the
// command object and its view query.
#include "FuzzSupport.h"
#include "Platform/Automation/ViewQuery.h"
#include "Platform/Foundation/StrictJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto command = platform::parseJson(fuzzing::text(data, size));
    if (!command || !command->is_object()) return 0;
    (void)platform::ViewQuery::fromCommand(*command);
    if (const auto root = command->find("root"); root != command->end() && root->is_object()) {
        (void)platform::ViewQuery::fromCommand(*root);
    }
    return 0;
}
