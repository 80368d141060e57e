/*
 * Runs reload, layout and placement in that order, in rounds, until a round ends with nothing
 * further requested.
 */
#include "Platform/UI/Lists/ListUpdateLoop.h"

#include <utility>

namespace platform {

namespace {
constexpr int kMaximumUpdateRounds = 4;

}  // namespace

ListUpdateLoop::ListUpdateLoop(Steps steps) : steps_(std::move(steps)) {}

void ListUpdateLoop::update()
{
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    for (int round = 0; round < kMaximumUpdateRounds; ++round) {
        updateAgain_ = false;
        if (needsReload_) {
            needsReload_ = false;
            steps_.reload();
            layoutValid_ = false;
        }
        if (steps_.sizeChanged()) layoutValid_ = false;
        if (!layoutValid_) {
            // Marked valid before the step runs, as the reload flag is cleared before its own, so
            // that a request made inside the callbacks survives and brings another round.
            layoutValid_ = true;
            steps_.layout();
        }
        steps_.place();
        if (!updateAgain_ && !needsReload_ && layoutValid_) break;
    }
    updating_ = false;
}

}  // namespace platform
