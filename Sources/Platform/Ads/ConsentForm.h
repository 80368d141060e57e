#pragma once

#include <functional>
#include <optional>

#include "Platform/Ads/AdError.h"

namespace platform {

class ViewController;

// The consent form of the consent information.
class ConsentForm {
public:
    using Completion = std::function<void(std::optional<AdError>)>;

    // When the consent information says a form is required, presents the form from
    // `screen` and completes once the person answered and the form has gone; otherwise
    // completes at once (on the next turn of the main queue) without an error. Fails when
    // the form could not be read by the last update or `screen` is not on screen.
    static void loadAndPresentIfRequired(ViewController* screen, Completion completion);
};

}  // namespace platform
