// The analytics log, read line by line, as the driver and tools read it.
#include "FuzzSupport.h"
#include "Platform/Telemetry/AnalyticsClient.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::silenceConsole();
    const auto file = fuzzing::writeScratch("analytics-log.jsonl", fuzzing::text(data, size));
    for (const auto& event : platform::AnalyticsClient::readLog(file)) (void)event.parameters.size();
    return 0;
}
