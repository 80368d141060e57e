#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "Platform/Ads/AdSource.h"
#include "Platform/Ads/HouseAdCatalogue.h"

namespace platform {

// Ads from the embedded house catalogue: `Ads/catalogue.json` of the main bundle and the
// images beside it (`Ads/<image>.svg`, else `.png`). Works offline. A unit the catalogue
// does not know, or one without a creative of the format asked for, is no fill; an
// unreadable catalogue or image fails the load with a clear error (and one console line
// for the catalogue). Among a unit's creatives of a format one is picked by weight.
// Answers on the next turn of the main queue.
class HouseAdSource final : public AdSource {
public:
    static constexpr std::size_t kMaximumImageBytes = 2 * 1024 * 1024;

    // `folder` holds the catalogue and its images (default: the main bundle's `Ads/`).
    explicit HouseAdSource(std::optional<std::filesystem::path> folder = std::nullopt);

    void load(const AdLoadRequest& request, Completion completion) override;

    // Test hook: the weighted choice's roll, uniform in [0, 1).
    std::function<double()> roll;

private:
    [[nodiscard]] AdLoadResult answer(const AdLoadRequest& request);
    [[nodiscard]] AdLoadResult creativeFor(const AdLoadRequest& request, const HouseAdCatalogue::Creative& entry) const;

    std::filesystem::path folder_;
    std::optional<Decoded<HouseAdCatalogue>> catalogue_;
    std::mt19937 random_;
};

}  // namespace platform
