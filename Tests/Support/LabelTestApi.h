#pragma once

#include "Platform/UI/Controls/Label.h"

namespace platform {

class LabelTestApi {
public:
    // The label's kept text image, as an identity that changes when the image is made
    // again; nullptr while it keeps none.
    [[nodiscard]] static const void* textImage(const Label& label) { return label.textImageIdentity(); }
};

}  // namespace platform
