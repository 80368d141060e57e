#pragma once

#include <cstdint>

namespace platform {

// Where the process's random choices (the order a deck is dealt in, the pick among house
// ads) get their seeds: the system's random device, unless the run fixed the seed. Then
// the seeds come from one generator seeded with it, so a run that makes the same choices
// in the same order makes them alike every time (the tour, whose pictures are compared
// run to run). Main thread only.
class RandomSeeds {
public:
    [[nodiscard]] static std::uint32_t next();
    // Makes every later `next` come from `seed`, for the rest of the process.
    static void fix(std::uint32_t seed);
};

}  // namespace platform
