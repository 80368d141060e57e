#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class WindowScene;

// The platform's store review request. The platform, not the caller, decides whether
// anything shows: on the desktop a small system-style prompt over the scene's key
// window, at most kMaximumPrompts times in any kPeriodSeconds, whose "Rate" opens the
// store's write-review address (deployment setting "StoreWriteReviewURL") through
// UrlOpener and whose "Not Now" closes it. The dates of the prompts shown are kept in the data folder
// ("store_review.json"), written atomically; an unreadable record is reported on the
// console and counts as no prompt shown. While RecordingServices records, a request is
// only recorded there. Main thread only.
class StoreReview {
public:
    static constexpr int kMaximumPrompts = 3;
    static constexpr std::int64_t kPeriodSeconds = 365LL * 24 * 60 * 60;

    [[nodiscard]] static StoreReview& shared();

    // Asks for a review in `scene`; may show nothing (see above).
    void requestReview(const WindowScene& scene);

    // The wall-clock seconds of the prompts shown, oldest first, as stored.
    [[nodiscard]] std::vector<std::int64_t> promptDates() const;

private:
    StoreReview();
    [[nodiscard]] static std::filesystem::path recordPath();
    void storePromptDates(const std::vector<std::int64_t>& dates) const;
};

}  // namespace platform
