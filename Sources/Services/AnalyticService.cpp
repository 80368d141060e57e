#include "Services/AnalyticService.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Telemetry/AnalyticsClient.h"

std::string_view AnalyticService::rawValue(Event event)
{
    switch (event) {
        case Event::zq_first_open:
            return "zq_first_open";
    }
    // Reached only for a value outside the enumerators; the name is then empty.
    return {};
}

void AnalyticService::trackEvent(Event event)
{
    const std::string name(rawValue(event));
    platform::AnalyticsClient::shared().logEvent(name);
    platform::Console::print("EVENT TRACKING: ====> EVEN: " + name);
}

void AnalyticService::trackEvent(std::string_view name, const nlohmann::json& parameters)
{
    platform::AnalyticsClient::Parameters values;
    // Anything but an object, such as null, adds no values, and the event is still sent.
    if (parameters.is_object()) {
        for (const auto& [key, value] : parameters.items()) {
            // Strings go in bare, since dump would add quotes: "a" gives a, 3 gives 3. The replace
            // handler stops invalid UTF-8 from throwing.
            values[key] = value.is_string() ? value.get<std::string>()
                                            : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    platform::AnalyticsClient::shared().logEvent(name, values);
    platform::Console::print("EVENT TRACKING: ====> EVEN: " + std::string(name) + " ====> PARAM: " +
                             parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
