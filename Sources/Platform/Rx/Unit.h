#pragma once

namespace platform {

// The value of a stream whose events carry nothing but their moment, such as taps.
struct Unit {
    bool operator==(const Unit&) const = default;
};

}  // namespace platform
