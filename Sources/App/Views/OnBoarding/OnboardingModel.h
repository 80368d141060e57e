#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/StrictJson.h"

// One onboarding page, decoded from one element of "data_onboarding". Every member is
// required.
struct OnboardingModel {
    // A page file above this size is not read.
    static constexpr std::size_t kMaximumFileBytes = 256 * 1024;

    std::string title;       // "title": the small line above the headline
    std::string thumb;       // "thumb": the page's picture among the image assets
    std::string strokeText;  // "stroke_text": the large outlined headline
    bool isCell2 = false;    // "isCell2": the second picture layout

    friend bool operator==(const OnboardingModel&, const OnboardingModel&) = default;

    [[nodiscard]] static OnboardingModel decode(const platform::JsonReader& reader);
    // The pages of "data_onboarding.json" in the main bundle, in display order; nothing,
    // silently, when the file is missing, unreadable or any page is malformed.
    [[nodiscard]] static std::optional<std::vector<OnboardingModel>> loadList();
};
