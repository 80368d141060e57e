#pragma once

namespace platform {

// Strengths weigh a constraint's error in the solver's objective. A required constraint
// must hold exactly; any weaker one is kept as close as the stronger ones allow.
//
// Priorities 1..1000 map onto strengths exponentially: strength = 10^(9 * priority / 1000),
// so 1000 is exactly `required` (10^9) and 999 is just below it. The ratio between two
// priorities depends only on their difference: 100 points are a factor of about 7.9,
// 250 points about 178 and 500 points about 31600. So a constraint at 750 outweighs about
// 178 conflicting ones at 500 and more than thirty thousand at 250, which covers every
// layout in practice, while neighbours such as 751 against 750 still decide a one-to-one
// tie. The range stays within 10^9 so that the objective keeps enough precision for the
// solver's epsilon.
struct LayoutStrength {
    static constexpr double required = 1.0e9;

    // The strength of a priority: 1000 or above is `required`; below 1 (and NaN) counts as 1.
    [[nodiscard]] static double fromPriority(float priority);

    // Whether `strength` makes a constraint required (at or above `required`).
    [[nodiscard]] static bool isRequired(double strength) { return strength >= required; }
};

}  // namespace platform
