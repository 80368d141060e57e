/*
 * Draws seeds from a process-wide Mersenne Twister once one has been fixed, and from the system's
 * random device until then; fixing again restarts the sequence.
 */
#include "Platform/Foundation/RandomSeeds.h"

#include <optional>
#include <random>

namespace platform {

namespace {
std::optional<std::mt19937>& fixedSeeds()
{
    static std::optional<std::mt19937> generator;
    return generator;
}
}  // namespace

std::uint32_t RandomSeeds::next()
{
    if (auto& fixed = fixedSeeds()) return static_cast<std::uint32_t>((*fixed)());
    return std::random_device{}();
}

void RandomSeeds::fix(std::uint32_t seed)
{
    fixedSeeds().emplace(seed);
}

}  // namespace platform
