#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The one place that talks to the analytics client. Each event is also echoed to the
// console so that it can be followed during development.
class AnalyticService {
public:
    // The product events; each is sent under its own name.
    enum class Event { zq_first_open };

    [[nodiscard]] static std::string_view rawValue(Event event);

    static void trackEvent(Event event);
    // An event with parameters: `parameters` is a JSON object of any values.
    static void trackEvent(std::string_view name, const nlohmann::json& parameters);
};
