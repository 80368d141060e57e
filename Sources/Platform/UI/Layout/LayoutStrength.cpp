/*
 * Maps priorities to exponential solver weights: 500 gives 10^4.5, about 31623.
 */
#include "Platform/UI/Layout/LayoutStrength.h"

#include <cmath>

namespace platform {

double LayoutStrength::fromPriority(float priority)
{
    if (priority >= 1000.0f) return required;
    // NaN fails the comparison and so becomes 1.
    const double clamped = priority >= 1.0f ? static_cast<double>(priority) : 1.0;
    return std::pow(10.0, 9.0 * clamped / 1000.0);
}

}  // namespace platform
