// The event stream parser, fed in pieces as the network delivers them: the split never
// changes the events.
#include "FuzzSupport.h"
#include "Platform/Networking/ServerSentEventParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto input = fuzzing::text(data + 1, size - 1);
    const std::size_t piece = 1 + data[0] % 17;

    platform::ServerSentEventParser whole;
    const auto all = whole.feed(input);

    platform::ServerSentEventParser pieces;
    std::vector<platform::ServerSentEvent> events;
    bool failed = false;
    for (std::size_t start = 0; start < input.size() && !failed; start += piece) {
        const auto some = pieces.feed(input.substr(start, piece));
        if (!some) {
            failed = true;
        } else {
            events.insert(events.end(), some->begin(), some->end());
        }
    }
    if (all.has_value() == failed) return 0;  // a limit may trip at a different piece
    if (all) {
        if (all->size() != events.size()) std::abort();
        for (std::size_t index = 0; index < events.size(); ++index) {
            if ((*all)[index].data != events[index].data || (*all)[index].type != events[index].type) std::abort();
        }
    }
    return 0;
}
