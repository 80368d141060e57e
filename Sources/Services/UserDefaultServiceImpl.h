#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/UserDefaults.h"
#include "Services/UserDefaultService.h"

// The settings on platform::UserDefaults::standard(), each under the name of its key.
class UserDefaultServiceImpl final : public UserDefaultService {
public:
    [[nodiscard]] std::optional<std::string> storedText(Key key) const override
    {
        return platform::UserDefaults::standard().string(rawValue(key));
    }
    void storeText(Key key, std::string_view text) override
    {
        platform::UserDefaults::standard().set(text, rawValue(key));
    }
};
